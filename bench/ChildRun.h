#pragma once

// Starting a program as a child of the benchmark and stopping it at the line that says it showed
// its first frame: its CPU time (every thread's, user and system) and its peak resident size from
// the kernel's account of the ended child (wait4), so the program's own start counts as it does
// for any peer measured the same way.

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
#include <map>
#include <optional>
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

// Runs `start` until a whole line containing `marker` appears on its standard output or error,
// then kills it (and its process group) at once and reads its account. Fails with the reason and
// the end of what it wrote when it ends first or the deadline passes.
inline std::optional<ChildFigures> runUntilLine(
    const ChildStart& start, const std::string& marker, std::chrono::seconds deadline, std::string& error)
{
    // Everything the child needs is made before the fork: after it, in a process with threads,
    // only the exec's own calls are safe.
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
        return std::nullopt;
    }
    const auto began = std::chrono::steady_clock::now();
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
        return std::nullopt;
    }

    std::string output;
    std::optional<std::string> line;
    auto lineRead = began;
    bool ended = false;
    const auto end = began + deadline;
    while (!line && !ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) {
            ended = got == 0 || errno != EINTR;
            continue;
        }
        const auto searchFrom = output.size() > marker.size() ? output.size() - marker.size() : 0;
        output.append(buffer, static_cast<std::size_t>(got));
        if (const auto at = output.find(marker, searchFrom); at != std::string::npos) {
            // The line is written whole; a line cut by the pipe is read on.
            auto lineEnd = output.find('\n', at);
            while (lineEnd == std::string::npos) {
                const ssize_t more = ::read(pipeEnds[0], buffer, sizeof buffer);
                if (more <= 0)
                    break;
                output.append(buffer, static_cast<std::size_t>(more));
                lineEnd = output.find('\n', at);
            }
            line = output.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
            lineRead = std::chrono::steady_clock::now();
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto stopped = std::chrono::steady_clock::now();
    ::kill(-child, SIGKILL);
    ::close(pipeEnds[0]);
    if (!start.outputFile.empty())
        std::ofstream(start.outputFile, std::ios::binary) << output;
    if (!line) {
        error = (ended ? "the program ended before its first frame: " : "no first frame before the deadline: ")
            + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        return std::nullopt;
    }
    ChildFigures figures;
    figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.maxResidentMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.wallSeconds = std::chrono::duration<double>(stopped - began).count();
    figures.lineSeconds = std::chrono::duration<double>(lineRead - began).count();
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
    std::filesystem::permissions(run / "runtime", std::filesystem::perms::owner_all,
        std::filesystem::perm_options::replace);
    start.outputFile = run / "output.txt";
    return start;
}

} // namespace benchsupport
