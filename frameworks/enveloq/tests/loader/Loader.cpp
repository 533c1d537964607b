// Linked with Enveloq as the program is: checks that the library was loaded
// from the Frameworks folder given, that a manager it makes observes the
// program's own default notification centre, not a copy of its own, and that
// loading and using it maps no WebKitGTK until its web-view switches are called
// (builds that load the lazy libraries at start excepted), which then work.
// Usage: enveloq_loader <frameworks folder>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "enveloq/Enveloq.h"
#include "enveloq/WebKitWrapper.h"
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

// Whether a file of the web engine is mapped into this process.
bool webKitMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/libwebkitgtk-") != std::string::npos;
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

    // Nothing above shows web content: the web engine (some eighty libraries with what it
    // brings) stays unloaded.
    if (webKitMapped() != ENVELOQ_WEBKIT_AT_START) {
        return failed(ENVELOQ_WEBKIT_AT_START ? "WebKitGTK is not loaded at start in this build"
                                              : "WebKitGTK was loaded without any web view");
    }
    // A web view's settings, as the web host makes them (which loads the engine); the switches
    // reach the engine through the library.
    void* engine = ::dlopen(ENVELOQ_WEBKIT_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!engine) {
        return failed(std::string("cannot load ") + ENVELOQ_WEBKIT_LIBRARY);
    }
    using NewSettings = WebKitSettings* (*)();
    using GetSwitch = int (*)(WebKitSettings*);
    const auto newSettings = reinterpret_cast<NewSettings>(::dlsym(engine, "webkit_settings_new"));
    const auto writesConsole
        = reinterpret_cast<GetSwitch>(::dlsym(engine, "webkit_settings_get_enable_write_console_messages_to_stdout"));
    const auto developerExtras
        = reinterpret_cast<GetSwitch>(::dlsym(engine, "webkit_settings_get_enable_developer_extras"));
    if (!newSettings || !writesConsole || !developerExtras) {
        return failed("the web engine lacks its settings functions");
    }
    WebKitSettings* settings = newSettings();
    enveloq::WebKitWrapper::configurePreferences(settings, true);
    const bool reached = writesConsole(settings) && developerExtras(settings);
    using Unref = void (*)(void*);
    if (const auto unref = reinterpret_cast<Unref>(::dlsym(RTLD_DEFAULT, "g_object_unref"))) {
        unref(settings);
    }
    if (!reached) {
        return failed("the web-view switches did not reach the settings");
    }
    return 0;
}
