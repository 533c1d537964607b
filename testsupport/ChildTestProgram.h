#pragma once

// This test program started again as a child that runs the cases `filter` names, for tests that
// kill a process in the middle of its work and look at what the next start finds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testsupport {

// The child's environment is this process's less GoogleTest's variables, with `variables` set
// (replacing any of the same name); its standard output and error go to `log`. -1 when it cannot
// start.
inline pid_t spawnThisTestProgram(
    const std::string& filter, const std::map<std::string, std::string>& variables, const std::filesystem::path& log)
{
    const auto program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        if (!name.starts_with("GTEST_") && !variables.contains(std::string(name)))
            environment.emplace_back(text);
    }
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), filterArgument.data(), nullptr};
    std::vector<char*> pointers;
    for (auto& text : environment)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// The variable a parent names the point its child is to die at with.
inline constexpr const char* faultPointVariable = "VITRANE_FAULT_POINT";

// A child's fault-point handler: dies at once (SIGKILL, as the loop's kill would) at the point
// the parent named, read once.
inline void dieAtNamedFaultPoint(std::string_view point)
{
    static const std::string wanted = [] {
        const char* text = std::getenv(faultPointVariable);
        return std::string(text ? text : "");
    }();
    if (!wanted.empty() && point == wanted)
        std::raise(SIGKILL);
}

} // namespace testsupport
