#include "testsupport/gtk/WaylandCompositor.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// Last: Xlib's macros (None, Status) would reach the headers after it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport::gtk {

namespace fs = std::filesystem;

namespace {

constexpr const char* unprivilegedUser = "vitrane-wayland";

// Runs `argv` in a process group of its own with `environment` added, its output into `log`;
// as `user` when given (the caller being root). Returns the child's process, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    const fs::path& log, const passwd* user, const fs::path& folder)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    setpgid(0, 0);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
    }
    const int none = ::open("/dev/null", O_RDONLY);
    if (none >= 0)
        dup2(none, STDIN_FILENO);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    if (user) {
        setenv("HOME", folder.c_str(), 1);
        setenv("USER", user->pw_name, 1);
        if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)
            _exit(126);
    }
    // A test that crashes takes its compositor with it (set after the change of user, which
    // clears it).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char*> args;
    for (const auto& argument : argv)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Runs a short command to its end; its exit status, or -1.
int run(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment, const fs::path& folder)
{
    const pid_t child = spawn(argv, environment, folder / "commands.log", nullptr, folder);
    if (child < 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The width and height of a PNG file; none when it is not one.
std::optional<std::pair<int, int>> outputSizeOf(const std::string& png)
{
    std::ifstream file(png, std::ios::binary);
    unsigned char header[24] = {};
    if (png.empty() || !file.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    const auto number = [&](int at) {
        return static_cast<int>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    return std::pair{number(16), number(20)};
}

// Beside cage's output window on its X server.
constexpr int outputMargin = 16;

// Moves the X server's pointer to this place on its screen.
void parkPointer(const std::string& name, int x, int y)
{
    if (Display* display = XOpenDisplay(name.c_str())) {
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XSync(display, False);
        XCloseDisplay(display);
    }
}

// Gives the one window on the X display (a compositor's output) this size.
void resizeOnlyWindow(const std::string& name, WaylandCompositor::OutputSize size)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && (attributes.width != size.width || attributes.height != size.height))
                XResizeWindow(
                    display, children[i], static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        }
        if (children)
            XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// The compositor's runtime folder, private to it; given to the unprivileged user that cage and
// sway run as when the test runs as root (`user`, else null). None, and `why`, when it cannot be had.
std::optional<fs::path> runtimeFolder(WaylandCompositor::Kind kind, const passwd*& user, std::string& why)
{
    using Kind = WaylandCompositor::Kind;
    char pattern[] = "/tmp/vitrane-wayland-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "no runtime folder";
        return std::nullopt;
    }
    const fs::path runtime = pattern;
    chmod(runtime.c_str(), 0700);
    user = nullptr;
    if (kind != Kind::weston && geteuid() == 0) {
        user = getpwnam(unprivilegedUser);
        if (!user) {
            why = std::string(kind == Kind::cage ? "cage" : "sway") + " does not run as root, and there is no user \""
                + unprivilegedUser + "\"";
            return std::nullopt;
        }
        if (chown(runtime.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why = "cannot give the runtime folder to " + std::string(unprivilegedUser);
            return std::nullopt;
        }
    }
    return runtime;
}

// How a compositor is started: its command, what it finds in its environment, the name of the
// socket it makes in its runtime folder and, for cage at a size of its own, the X server its
// output is a window on.
struct Launch {
    std::map<std::string, std::string> environment;
    std::vector<std::string> argv;
    std::string socket;
    std::unique_ptr<XServer> outputServer;
};

void describeWeston(Launch& launch, const std::string& width, const std::string& height)
{
    launch.socket = "wayland-vitrane";
    // The desktop shell, as a desktop session has it (its kiosk shell draws nothing headless).
    launch.argv = {"weston", "--backend=headless-backend.so", "--use-pixman", "--width=" + width, "--height=" + height,
        "--socket=" + launch.socket, "--no-config", "--debug", "--idle-time=0"};
}

bool describeSway(
    Launch& launch, const fs::path& runtime, const std::string& width, const std::string& height, std::string& why)
{
    // sway names its socket itself ("wayland-1" in a runtime folder of its own).
    launch.socket = "wayland-1";
    launch.environment.insert(
        {{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}});
    // Windows float, newest in front, as on a desktop; no borders, no bar, no X server.
    std::ofstream config(runtime / "sway.config");
    config << "output HEADLESS-1 resolution " + width + "x" + height
            + "\n"
              "xwayland disable\n"
              "default_border none\n"
              "default_floating_border none\n"
              "for_window [app_id=\".*\"] floating enable\n";
    if (!config) {
        why = "cannot write sway's configuration";
        return false;
    }
    launch.argv = {"sway", "--config", (runtime / "sway.config").string()};
    return true;
}

bool describeCage(Launch& launch, WaylandCompositor::OutputSize output, std::string& why)
{
    launch.socket = "wayland-0";
    // cage shows one program and ends with it: one that waits for ever.
    const std::vector<std::string> program{"--", "sleep", "infinity"};
    // Headless, wlroots makes the output 1280 x 720, turned as asked (-r: a quarter turn, 720 x
    // 1280). It is always turned (a half turn for 1280 x 720): headless, cage "scans out" a
    // window that fills an unturned output without drawing it, and its screenshots would keep
    // the frame drawn before.
    const bool across = output.width == 1280 && output.height == 720;
    if (across || (output.width == 720 && output.height == 1280)) {
        launch.environment.insert(
            {{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}});
        launch.argv = across ? std::vector<std::string>{"cage", "-d", "-r", "-r"}
                             : std::vector<std::string>{"cage", "-d", "-r"};
    } else {
        // Any other size: the output is a window of that size on an X server of its own, whose
        // seat has a pointer (parked in a margin beside the window, where the output never
        // sees it move).
        launch.outputServer = XServer::start(output.width + outputMargin, output.height + outputMargin, why);
        if (!launch.outputServer) {
            why = "no X server for cage's output: " + why;
            return false;
        }
        parkPointer(launch.outputServer->display(), output.width + outputMargin - 1, output.height + outputMargin - 1);
        launch.environment.insert(
            {{"WLR_BACKENDS", "x11"}, {"WLR_RENDERER", "pixman"}, {"DISPLAY", launch.outputServer->display()}});
        launch.argv = {"cage", "-d"};
    }
    launch.argv.insert(launch.argv.end(), program.begin(), program.end());
    return true;
}

// The start of the compositor's log, to say why it did not start.
std::string logStart(const fs::path& runtime)
{
    std::string log;
    if (FILE* file = std::fopen((runtime / "compositor.log").c_str(), "r")) {
        char buffer[4096];
        log.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    return log;
}

} // namespace

std::unique_ptr<WaylandCompositor> WaylandCompositor::start(Kind kind, std::string& why)
{
    return start(kind, kind == Kind::cage ? OutputSize{720, 1280} : OutputSize{1920, 1080}, why);
}

std::unique_ptr<WaylandCompositor> WaylandCompositor::start(Kind kind, OutputSize output, std::string& why)
{
    const std::string width = std::to_string(output.width), height = std::to_string(output.height);
    const passwd* user = nullptr;
    const auto folder = runtimeFolder(kind, user, why);
    if (!folder)
        return nullptr;
    const fs::path& runtime = *folder;
    Launch launch;
    launch.environment = {{"XDG_RUNTIME_DIR", runtime.string()}};
    bool described = true;
    if (kind == Kind::weston)
        describeWeston(launch, width, height);
    else if (kind == Kind::sway)
        described = describeSway(launch, runtime, width, height, why);
    else
        described = describeCage(launch, output, why);
    if (!described)
        return nullptr;
    const pid_t process = spawn(launch.argv, launch.environment, runtime / "compositor.log", user, runtime);
    if (process < 0) {
        why = "cannot start the compositor";
        return nullptr;
    }
    std::unique_ptr<WaylandCompositor> compositor(
        new WaylandCompositor(kind, runtime.string(), launch.socket, process));
    compositor->outputServer_ = std::move(launch.outputServer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        if (fs::exists(runtime / launch.socket, error)) {
            // cage's output takes the size of its window, which it opens at wlroots' own size.
            if (compositor->outputServer_)
                resizeOnlyWindow(compositor->outputServer_->display(), output);
            if (outputSizeOf(compositor->screenshot()) == std::pair{output.width, output.height})
                return compositor;
        }
        int status = 0;
        if (waitpid(process, &status, WNOHANG) == process) {
            compositor->process_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why = std::string("the compositor did not start: ") + logStart(runtime);
    return nullptr;
}

WaylandCompositor::~WaylandCompositor()
{
    if (process_ > 0) {
        kill(-process_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(process_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(-process_, SIGKILL);
        waitpid(process_, &status, 0);
    }
    std::error_code error;
    fs::remove_all(runtime_, error);
}

const char* WaylandCompositor::name() const
{
    switch (kind_) {
    case Kind::weston:
        return "weston";
    case Kind::cage:
        return "cage";
    case Kind::sway:
        return "sway";
    }
    return "";
}

std::map<std::string, std::string> WaylandCompositor::clientEnvironment() const
{
    return {{"XDG_RUNTIME_DIR", runtime_}, {"WAYLAND_DISPLAY", socket_}, {"GDK_BACKEND", "wayland"}, {"DISPLAY", ""}};
}

std::string WaylandCompositor::screenshot() const
{
    const fs::path folder = fs::path(runtime_) / "screenshots";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    auto environment = clientEnvironment();
    if (kind_ != Kind::weston) {
        if (run({"grim", (folder / "shot.png").string()}, environment, folder) != 0)
            return {};
        return (folder / "shot.png").string();
    }
    // weston's screenshooter writes "wayland-screenshot-<time>.png" into its working folder.
    if (run({"weston-screenshooter"}, environment, folder) != 0)
        return {};
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".png")
            return entry.path().string();
    return {};
}

// The output is cage's window at the corner of its X server's screen: moving the server's pointer
// over it moves the seat's, as a mouse would.
bool WaylandCompositor::movePointerTo(int x, int y) const
{
    if (!outputServer_)
        return false;
    Display* display = XOpenDisplay(outputServer_->display().c_str());
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool WaylandCompositor::click(int x, int y) const
{
    if (!movePointerTo(x, y))
        return false;
    Display* display = XOpenDisplay(outputServer_->display().c_str());
    if (!display)
        return false;
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool WaylandCompositor::pressKey(const std::string& key) const
{
    if (kind_ != Kind::sway)
        return false;
    // Each run of wtype is a new virtual keyboard: the pause lets the focused client take its
    // keymap before the key, which it would otherwise drop.
    return run({"wtype", "-s", "300", "-k", key}, clientEnvironment(), runtime_) == 0;
}

} // namespace testsupport::gtk
