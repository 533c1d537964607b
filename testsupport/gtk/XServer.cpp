#include "testsupport/gtk/XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/support/FileDescriptor.h"

namespace testsupport::gtk {

std::unique_ptr<XServer> XServer::start(int width, int height, std::string& why)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "no pipe for the X server's display number";
        return nullptr;
    }
    platform::FileDescriptor reading(fds[0]);
    platform::FileDescriptor writing(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t child = fork();
    if (child < 0) {
        why = "cannot start Xvfb";
        return nullptr;
    }
    if (child == 0) {
        setpgid(0, 0);
        // The server writes the number of the display it took to descriptor 3.
        if (writing.get() == 3) {
            fcntl(3, F_SETFD, 0);
        } else {
            dup2(writing.get(), 3);
        }
        const int none = ::open("/dev/null", O_RDWR);
        if (none >= 0) {
            dup2(none, STDIN_FILENO);
            dup2(none, STDOUT_FILENO);
            dup2(none, STDERR_FILENO);
        }
        // A test that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    writing = platform::FileDescriptor();
    std::unique_ptr<XServer> server(new XServer({}, child));
    std::string number;
    char c = 0;
    while (read(reading.get(), &c, 1) == 1 && c != '\n') {
        number += c;
    }
    if (number.empty()) {
        why = "Xvfb named no display";
        return nullptr;
    }
    server->display_ = ":" + number;
    return server;
}

XServer::~XServer()
{
    if (process_ <= 0) {
        return;
    }
    kill(-process_, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(process_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-process_, SIGKILL);
    waitpid(process_, &status, 0);
}

} // namespace testsupport::gtk
