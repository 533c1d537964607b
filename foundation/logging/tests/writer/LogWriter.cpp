// A process that starts log writers for the tests that kill writers at random
// moments: `LogWriter <folder> steady|large`. For each line on standard input
// it forks a writer (cheap, unlike starting a program) and waits until that
// writer is gone (killed by the test). A writer writes entries into a framed
// file appender until it is killed:
//   steady: small entries without end, in small rotating files;
//   large:  one small entry, then one of 48 MB that takes a while.
// The protocol on standard output: "ready <pid>" once the writer's first entry
// is on disk, "gone" once it has ended. What the program itself prints goes to
// /dev/null.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "foundation/logging/FileAppender.h"
#include "foundation/logging/tests/writer/LogWriterSettings.h"

using namespace foundation::logging;

namespace {

bool say(int protocol, const std::string& line)
{
    return ::write(protocol, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

void append(FileAppender& appender, std::string message)
{
    appender.append(std::make_shared<const Entry>(Context{}, std::move(message)), nullptr);
}

// The child: never returns.
[[noreturn]] void write(const char* folder, std::string_view mode, int protocol)
{
    auto appender = FileAppender::make(logwriter::settings(folder));
    append(*appender, logwriter::entry(0));
    if (!say(protocol, "ready " + std::to_string(::getpid()) + "\n")) {
        ::_exit(1);
    }
    if (mode == "large") {
        append(*appender, logwriter::entry(1, 48 << 20));
        for (;;) {
            ::pause();
        }
    }
    for (int n = 1;; ++n) {
        append(*appender, logwriter::entry(n));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    const int protocol = ::dup(STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (protocol < 0 || nothing < 0 || ::dup2(nothing, STDOUT_FILENO) < 0) {
        return 1;
    }
    // Forking is safe here: this process runs no other thread.
    char command = 0;
    while (::read(STDIN_FILENO, &command, 1) == 1) {
        if (command != '\n') {
            continue;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            return 1;
        }
        if (child == 0) {
            write(argv[1], argv[2], protocol);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        if (!say(protocol, "gone\n")) {
            return 1;
        }
    }
    return 0;
}
