#pragma once

// Starting a program as a child of the benchmark and stopping it at the line that says it showed
// its first frame: its CPU time (every thread's, user and system) from the kernel's account of the
// ended child (wait4), so the program's own start counts as it does for any peer measured the same
// way, and its peak resident size, its own high-water mark read at the line (VmHWM).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

struct ChildStart {
    std::string program;
    std::vector<std::string> arguments;
    // Added to or replacing the benchmark's own environment.
    std::map<std::string, std::string> environment;
    // Where everything the child wrote is kept afterwards (none: not kept).
    std::filesystem::path outputFile;
    // Transparent huge pages off for the child (inherited through exec), the program's own advice
    // included: its resident size is then the pages it touched, whatever the kernel's huge-page
    // daemon had merged by the time.
    bool withoutHugePages = false;
};

struct ChildFigures {
    double cpuSeconds = 0;
    // The child's own peak resident size at the line (VmHWM), in MiB.
    double maxResidentMegabytes = 0;
    double wallSeconds = 0;
    // From the start to the moment the line was read (the child's end not included).
    double lineSeconds = 0;
    // The line that ended the run, from the marker to its end.
    std::string line;
};

// The seconds the line states after " at " (the program's own count from its process's start).
inline double secondsInLine(const std::string& line)
{
    const auto at = line.find(" at ");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 4);
}

// The process's own peak resident size so far, in MiB: its high-water mark (`VmHWM`), which
// starts anew at its execve; 0 when it cannot be read. The kernel's account of an ended child
// (wait4's ru_maxrss) is not that: it keeps the highest mark of the process before its execve as
// well, and a child forked from a benchmark starts with the benchmark's pages counted.
inline double peakResidentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The fields of /proc/<pid>/stat after the command name, the process's state first (the 3rd
// field): `fields[n - 3]` is the n-th field of proc(5). Empty when the process is gone.
inline std::vector<std::string> statFields(pid_t pid)
{
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return {};
    std::istringstream words(stat.substr(nameEnd + 1));
    std::vector<std::string> fields;
    for (std::string field; words >> field;)
        fields.push_back(field);
    return fields;
}

// The n-th field of proc(5)'s stat as a number (0 when missing).
inline unsigned long long statField(const std::vector<std::string>& fields, std::size_t n)
{
    return n >= 3 && n - 3 < fields.size() ? std::strtoull(fields[n - 3].c_str(), nullptr, 10) : 0;
}

// The CPU time of every thread of a running process so far (user and system: utime and stime),
// in seconds.
inline double cpuSecondsOf(pid_t pid)
{
    const auto fields = statFields(pid);
    return static_cast<double>(statField(fields, 14) + statField(fields, 15))
        / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A program started as a child of the benchmark in a process group of its own, everything it
// writes to its standard output and error gathered; killed with its group when stopped.
class RunningChild {
public:
    RunningChild(const ChildStart& start, std::string& error)
        : start_(start)
    {
        // Everything the child needs is made before the fork: after it, in a process with
        // threads, only the exec's own calls are safe.
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : start.environment)
            variables[name] = value;
        std::vector<std::string> environmentTexts;
        for (const auto& [name, value] : variables)
            environmentTexts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> argumentTexts{start.program};
        argumentTexts.insert(argumentTexts.end(), start.arguments.begin(), start.arguments.end());
        std::vector<char*> argv;
        for (auto& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            error = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        began = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            // A group of its own, as the run command's session: whatever it starts ends with it.
            setpgid(0, 0);
            if (start.withoutHugePages)
                prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(pipeEnds[1]);
        if (child < 0) {
            ::close(pipeEnds[0]);
            error = std::string("no process: ") + std::strerror(errno);
            return;
        }
        pid_ = child;
        output_ = pipeEnds[0];
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild() { stop(); }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // What it wrote: to poll, then read with readAvailable (the pipe must not fill while it runs).
    int outputDescriptor() const { return output_; }
    const std::string& output() const { return text_; }
    bool ended() const { return ended_; }
    std::chrono::steady_clock::time_point began;

    // Reads what the child wrote until a whole line containing `marker` has come, and returns it
    // (from the marker to its end); none when the child ends first or the deadline passes.
    std::optional<std::string> waitForLine(const std::string& marker, std::chrono::steady_clock::time_point end)
    {
        std::size_t searchFrom = 0;
        for (;;) {
            if (const auto at = text_.find(marker, searchFrom); at != std::string::npos) {
                if (const auto lineEnd = text_.find('\n', at); lineEnd != std::string::npos)
                    return text_.substr(at, lineEnd - at);
            } else {
                searchFrom = text_.size() > marker.size() ? text_.size() - marker.size() : 0;
            }
            if (ended_)
                return std::nullopt;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd readable{output_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left.count())) > 0)
                readAvailable();
        }
    }

    // Reads what the child has written so far, without waiting.
    void readAvailable()
    {
        pollfd readable{output_, POLLIN, 0};
        while (!ended_ && poll(&readable, 1, 0) > 0) {
            char buffer[65536];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got > 0)
                text_.append(buffer, static_cast<std::size_t>(got));
            else
                ended_ = got == 0 || errno != EINTR;
        }
    }

    // Kills the child at once, reaps it and then kills its group; the kernel's account of it.
    rusage stop()
    {
        rusage usage{};
        if (pid_ <= 0)
            return usage;
        ::kill(pid_, SIGKILL);
        int status = 0;
        wait4(pid_, &status, 0, &usage);
        ::kill(-pid_, SIGKILL);
        ::close(output_);
        if (!start_.outputFile.empty())
            std::ofstream(start_.outputFile, std::ios::binary) << text_;
        pid_ = -1;
        return usage;
    }

private:
    ChildStart start_;
    pid_t pid_ = -1;
    int output_ = -1;
    std::string text_;
    bool ended_ = false;
};

// Runs `start` until a whole line containing `marker` appears on its standard output or error,
// reads its peak resident size, then kills it (and its process group) at once and reads its CPU
// time from its account. Fails with the reason and the end of what it wrote when it ends first or
// the deadline passes.
inline std::optional<ChildFigures> runUntilLine(
    const ChildStart& start, const std::string& marker, std::chrono::seconds deadline, std::string& error)
{
    RunningChild child(start, error);
    if (!child.started())
        return std::nullopt;
    const auto line = child.waitForLine(marker, child.began + deadline);
    const auto lineRead = std::chrono::steady_clock::now();
    const double peak = line ? peakResidentMegabytes(child.pid()) : 0;
    const rusage usage = child.stop();
    const auto stopped = std::chrono::steady_clock::now();
    if (!line) {
        const std::string& output = child.output();
        error = (child.ended() ? "the program ended before its first frame: " : "no first frame before the deadline: ")
            + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        return std::nullopt;
    }
    ChildFigures figures;
    figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.maxResidentMegabytes = peak;
    figures.wallSeconds = std::chrono::duration<double>(stopped - child.began).count();
    figures.lineSeconds = std::chrono::duration<double>(lineRead - child.began).count();
    figures.line = *line;
    return figures;
}

// The median of the values (0 for none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures of a kind of run, one entry per run.
struct Runs {
    std::vector<double> wall, cpu, resident, ownSeconds;
    void add(const ChildFigures& figures)
    {
        wall.push_back(figures.lineSeconds);
        cpu.push_back(figures.cpuSeconds);
        resident.push_back(figures.maxResidentMegabytes);
        ownSeconds.push_back(secondsInLine(figures.line));
    }
};

// A fresh run folder as the run command makes one (build/run/): HOME, the XDG folders and a
// private runtime folder, in the child's environment. Every run's folders are kept below
// `runsFolder` until the benchmark ends: the display's accessibility bus, started for the first
// program, may keep what it made in a run's folders.
inline ChildStart freshRun(const std::filesystem::path& runsFolder, const std::string& program)
{
    static int serial = 0;
    const auto run = runsFolder / std::to_string(++serial);
    ChildStart start;
    start.program = program;
    for (const auto& [variable, name] :
        std::map<std::string, std::string>{{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}}) {
        std::filesystem::create_directories(run / name);
        start.environment[variable] = (run / name).string();
    }
    std::filesystem::permissions(
        run / "runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    start.outputFile = run / "output.txt";
    return start;
}

} // namespace benchsupport
