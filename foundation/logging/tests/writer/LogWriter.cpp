// A process that starts log writers for the tests that kill writers at random
// moments: `LogWriter <folder> steady|large`. For each line on standard input
// it starts a writer (forked, cheap unlike starting a program) and waits until
// that writer is gone (killed by the test). Each writer is forked one round
// ahead and makes its appender and the appender's queue thread then, touching
// no file, while the test checks the files the last one left: a start then
// costs only the writing. A writer writes entries into a framed file appender
// until it is killed:
//   steady: small entries without end, in small rotating files;
//   large:  one small entry, then one of 48 MB that takes a while.
// The protocol on standard output: "ready <pid>" once the writer's first entry
// is on disk, "gone" once it has ended. What the program itself prints goes to
// /dev/null.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "foundation/logging/FileAppender.h"
#include "foundation/logging/FileWatch.h"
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

// The child: prepares, waits for the go byte, then writes; never returns.
[[noreturn]] void write(const char* folder, std::string_view mode, int protocol, int go)
{
    auto appender = FileAppender::make(logwriter::settings(folder));
    // The threads of its queue and of the file watcher start before the clock does.
    appender->fileQueue().sync([] {});
    FileWatch::start("/dev/null", appender->fileQueue(), [] {});
    char byte = 0;
    if (::read(go, &byte, 1) != 1) {
        ::_exit(0); // never started: the program ends
    }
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
    struct Prepared {
        pid_t pid = -1;
        int go = -1;
    };
    const auto prepare = [&]() -> Prepared {
        int go[2];
        if (::pipe2(go, O_CLOEXEC) != 0) {
            return {};
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            write(argv[1], argv[2], protocol, go[0]);
        }
        ::close(go[0]);
        if (child < 0) {
            ::close(go[1]);
            return {};
        }
        return {child, go[1]};
    };
    Prepared next = prepare();
    char command = 0;
    while (next.pid > 0 && ::read(STDIN_FILENO, &command, 1) == 1) {
        if (command != '\n') {
            continue;
        }
        const Prepared current = next;
        if (::write(current.go, "\n", 1) != 1) {
            return 1;
        }
        ::close(current.go);
        next = prepare();
        int status = 0;
        while (::waitpid(current.pid, &status, 0) < 0 && errno == EINTR) { }
        if (!say(protocol, "gone\n")) {
            return 1;
        }
    }
    // The writer prepared for a start that never came ends on its closed pipe.
    if (next.pid > 0) {
        ::close(next.go);
        int status = 0;
        while (::waitpid(next.pid, &status, 0) < 0 && errno == EINTR) { }
    }
    return next.pid > 0 ? 0 : 1;
}
