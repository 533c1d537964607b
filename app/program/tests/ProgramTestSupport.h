#pragma once

// Starting the built program as the run command does: a home of its own, its streams into a
// file, and reading back what it wrote.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace programtest {

inline std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program wrote to its streams (in a file beside its home's folders), then what its
// root logger wrote to "Console.log" once logging was set up.
inline std::string programOutput(const std::filesystem::path& file)
{
    std::string text = fileText(file);
    std::error_code error;
    for (const auto& entry :
        std::filesystem::directory_iterator(file.parent_path() / "Documents/PLNPersistentData/logs", error))
        if (entry.path().filename().string().starts_with("Console"))
            text += fileText(entry.path());
    return text;
}

// The program with a home of its own, its output (both streams) into a file; `environment` adds
// or replaces variables of the child's environment.
inline pid_t startProgram(const std::filesystem::path& home, const std::filesystem::path& output,
    const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {})
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(VITRANE_PROGRAM_PATH)};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VITRANE_PROGRAM_PATH, argv.data());
    _exit(127);
}

inline bool waitForOutput(const std::filesystem::path& output, const std::string& text, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (programOutput(output).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline std::string logsText(const std::filesystem::path& home, const std::string& folder, const std::string& prefix)
{
    std::string text;
    std::error_code error;
    for (const auto& entry :
        std::filesystem::directory_iterator(home / "Documents/PLNPersistentData/logs" / folder, error))
        if (entry.path().filename().string().starts_with(prefix))
            text += fileText(entry.path());
    return text;
}

inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The launch arguments a content builder passes for a preview package folder.
inline std::vector<std::string> builderPreviewArguments(const std::filesystem::path& package)
{
    return {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + package.string(), "-qvxAuthToken",
        "placeholder", "-deviceSharedSecretKey", "placeholder", "-deviceID", "placeholder", "-selectedEnvironment",
        "PROD"};
}

} // namespace programtest
