#pragma once

// A program that runs as several processes (a browser and its renderers, a web view and its web
// and network processes) measured whole: the process tree under a child of the benchmark, that is
// the child, every process descended from it and every process left in its process group (one
// whose parent ended is given to another parent, but keeps its group). Its CPU time is every
// process's own (utime and stime) and that of its ended children it reaped (cutime and cstime), so
// processes that ended before the moment count too; its memory is the processes' proportional
// resident sizes (Pss, shared pages split between their sharers) summed, and each process's own
// peak resident size (VmHWM).

#include <dirent.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/ChildRun.h"

namespace benchsupport {

// The processes of the tree under `root`, the root first.
inline std::vector<pid_t> processTree(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents;
    std::set<pid_t> tree{root};
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            const auto fields = statFields(pid);
            if (fields.empty())
                continue;
            if (static_cast<pid_t>(statField(fields, 5)) == root)
                tree.insert(pid);
            parents.emplace_back(pid, static_cast<pid_t>(statField(fields, 4)));
        }
        closedir(proc);
    }
    // Descendants: as long as a round finds new children of the tree.
    for (std::size_t before = 0; before != tree.size();) {
        before = tree.size();
        for (const auto& [pid, parent] : parents)
            if (tree.contains(parent))
                tree.insert(pid);
    }
    std::vector<pid_t> processes{root};
    for (const pid_t pid : tree)
        if (pid != root)
            processes.push_back(pid);
    return processes;
}

// A number of kB on the line of a /proc file that starts with `key`, in MiB (0 when missing).
inline double megabytesIn(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

struct ProcessFigures {
    pid_t pid = 0;
    std::string name;
    double pssMegabytes = 0;
    // Its pages no other process shares (Private_Clean and Private_Dirty): unlike its Pss, not moved
    // by whatever else the machine runs.
    double privateMegabytes = 0;
    double peakMegabytes = 0;
};

struct TreeFigures {
    double cpuSeconds = 0;
    double pssMegabytes = 0;
    double privateMegabytes = 0;
    std::vector<ProcessFigures> processes;
    // The largest of the processes' own peaks.
    double largestPeakMegabytes() const
    {
        double largest = 0;
        for (const auto& process : processes)
            largest = std::max(largest, process.peakMegabytes);
        return largest;
    }
};

// The CPU time of the tree so far, in seconds.
inline double treeCpuSeconds(pid_t root)
{
    unsigned long long ticks = 0;
    for (const pid_t pid : processTree(root)) {
        const auto fields = statFields(pid);
        ticks += statField(fields, 14) + statField(fields, 15) + statField(fields, 16) + statField(fields, 17);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The tree's figures now. Its processes are stopped first (SIGSTOP), so that they are read at one
// moment: call it just before the tree is ended.
inline TreeFigures stopAndMeasureTree(pid_t root)
{
    auto processes = processTree(root);
    // Stopped ones start no more; a second look finds any a stopped one started just before.
    for (int round = 0; round < 2; ++round) {
        for (const pid_t pid : processes)
            ::kill(pid, SIGSTOP);
        processes = processTree(root);
    }
    TreeFigures figures;
    figures.cpuSeconds = treeCpuSeconds(root);
    for (const pid_t pid : processes) {
        const std::string folder = "/proc/" + std::to_string(pid);
        ProcessFigures process;
        process.pid = pid;
        std::getline(std::ifstream(folder + "/comm"), process.name);
        process.pssMegabytes = megabytesIn(folder + "/smaps_rollup", "Pss:");
        process.privateMegabytes = megabytesIn(folder + "/smaps_rollup", "Private_Clean:")
            + megabytesIn(folder + "/smaps_rollup", "Private_Dirty:");
        process.peakMegabytes = megabytesIn(folder + "/status", "VmHWM:");
        figures.pssMegabytes += process.pssMegabytes;
        figures.privateMegabytes += process.privateMegabytes;
        figures.processes.push_back(process);
    }
    return figures;
}

// Ends every process of the tree (its group with the child, and any that left the group).
inline void killTree(RunningChild& child)
{
    const auto processes = child.started() ? processTree(child.pid()) : std::vector<pid_t>{};
    for (const pid_t pid : processes)
        if (pid != child.pid())
            ::kill(pid, SIGKILL);
    child.stop();
}

struct TreeRun {
    TreeFigures tree;
    // From the start to the moment it was seen to have shown what it must.
    double shownSeconds = 0;
};

// Runs `start` until `shown` says it showed what it must (asked whenever it wrote and every few
// milliseconds, with what it wrote so far), measures its tree there and ends it. Fails with the
// reason and the end of what it wrote when it ends first or the deadline passes.
inline std::optional<TreeRun> runTreeUntil(const ChildStart& start,
    const std::function<bool(const std::string& output)>& shown, std::chrono::seconds deadline, std::string& error)
{
    RunningChild child(start, error);
    if (!child.started())
        return std::nullopt;
    const auto end = child.began + deadline;
    bool met = false;
    while (!(met = shown(child.output())) && !child.ended() && std::chrono::steady_clock::now() < end) {
        pollfd readable{child.outputDescriptor(), POLLIN, 0};
        poll(&readable, 1, 5);
        child.readAvailable();
    }
    const auto metAt = std::chrono::steady_clock::now();
    if (!met) {
        killTree(child);
        const std::string& output = child.output();
        error = (child.ended() ? "it ended before its first frame: " : "no first frame before the deadline: ")
            + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        return std::nullopt;
    }
    TreeRun run;
    run.tree = stopAndMeasureTree(child.pid());
    run.shownSeconds = std::chrono::duration<double>(metAt - child.began).count();
    killTree(child);
    return run;
}

} // namespace benchsupport
