// Linked with Enveloq as the program is: checks that the library was loaded
// from the Frameworks folder given, and that a manager it makes observes the
// program's own default notification centre, not a copy of its own.
// Usage: enveloq_loader <frameworks folder>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "enveloq/Enveloq.h"
#include "platform/notifications/NotificationCenter.h"

namespace {

int failed(const std::string& what)
{
    std::cerr << "enveloq_loader: " << what << "\n";
    return 1;
}

std::string drain(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return failed("usage: enveloq_loader <frameworks folder>");
    }
    const std::filesystem::path frameworks = std::filesystem::canonical(argv[1]);

    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&enveloq::SecurityWrapper::isCA), &info) == 0 || !info.dli_fname) {
        return failed("no library holds the certificate facts");
    }
    if (std::filesystem::canonical(info.dli_fname).parent_path() != frameworks) {
        return failed(std::string("loaded from ") + info.dli_fname);
    }
    const char* version = reinterpret_cast<const char*>(EnveloqVersionString);
    if (EnveloqVersionNumber != 1.0 || std::strcmp(version, "@(#)PROGRAM:Enveloq  PROJECT:Enveloq-1\n") != 0) {
        return failed("unexpected version symbols");
    }

    int pipe[2];
    if (::pipe(pipe) != 0) {
        return failed("no pipe");
    }
    {
        enveloq::SysreportManager manager(pipe[1]);
        platform::NotificationCenter::defaultCenter().post(enveloq::SysreportManager::sysreportStartedNotification);
    }
    ::close(pipe[1]);
    const std::string output = drain(pipe[0]);
    ::close(pipe[0]);
    if (output.rfind("VITRANETRIAGE: dumping \"Sysreport.started\" notification\n", 0) != 0) {
        return failed("a notification posted on the program's default centre was not dumped: " + output);
    }
    return 0;
}
