#pragma once

// Starting the built program as the run command does, in a home of its own, and reading what it
// wrote: for the tests that run the real program.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TempFolder.h"

namespace programtests {

namespace fs = std::filesystem;

// The example package's manifest identifier: a builder names its preview copy by it.
inline const std::string exampleIdentifier = "5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D";

inline std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program wrote to its streams (in a file beside its home's folders), then what its
// root logger wrote to "Console.log" once logging was set up.
inline std::string programOutput(const fs::path& file)
{
    std::string text = fileText(file);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path() / "Documents/PLNPersistentData/logs", error))
        if (entry.path().filename().string().starts_with("Console"))
            text += fileText(entry.path());
    return text;
}

// Resets the display's idle time, as input would (ProgramDisplayIdle.cpp). Every test of a run
// shares one X server: a program started after minutes without input would find the device idle
// at once and show its screensaver over the page under test.
void resetDisplayIdleTime();

// `program` with a home of its own, its output (both streams) into a file; `environment` adds or
// replaces variables of the child's environment.
inline pid_t launchProgram(const std::string& program, const fs::path& home, const fs::path& output,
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
    // The program keeps the display's GL driver loaded as the test programs do
    // (testsupport/gldriver), so that its leak check at exit can tell the driver's buffers.
    if (const char* keep = std::getenv("VITRANE_KEEP_GL_DRIVER"); keep && *keep)
        setenv("LD_PRELOAD", keep, 1);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// The built program, started as above; the display counts as just used.
inline pid_t startProgram(const fs::path& home, const fs::path& output, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment = {})
{
    resetDisplayIdleTime();
    return launchProgram(VITRANE_PROGRAM_PATH, home, output, arguments, environment);
}

// Every log file of one folder of the program's logs whose name starts with `prefix`, joined.
inline std::string logsText(const fs::path& home, const std::string& folder, const std::string& prefix)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "Documents/PLNPersistentData/logs" / folder, error))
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

// Waits until `text` occurs in the program's output more than `seen` times; `meanwhile` runs
// between the reads (a shopper kept busy).
inline bool waitForMore(const fs::path& output, const std::string& text, std::size_t seen,
    std::chrono::seconds deadline, const std::function<void()>& meanwhile = {})
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (occurrences(programOutput(output), text) > seen)
            return true;
        if (meanwhile)
            meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline bool waitForOutput(const fs::path& output, const std::string& text, std::chrono::seconds deadline)
{
    return waitForMore(output, text, 0, deadline);
}

// The example package copied as a builder leaves it: "<identifier>.qvpkg" beside its preview
// settings "<identifier>.rtps" in the documents' "BuilderPreviews". Returns the package's copy.
inline fs::path copyExampleAsBuilderPreview(const fs::path& home)
{
    const auto previews = home / "Documents/BuilderPreviews";
    fs::create_directories(previews);
    const auto package = previews / (exampleIdentifier + ".qvpkg");
    fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
    fs::copy_file(
        fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"), previews / (exampleIdentifier + ".rtps"));
    return package;
}

// What a builder passes to preview the package folder: no content server, placeholder credentials.
inline std::vector<std::string> builderPreviewArguments(const fs::path& package)
{
    return {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + package.string(), "-qvxAuthToken",
        "placeholder", "-deviceSharedSecretKey", "placeholder", "-deviceID", "placeholder", "-selectedEnvironment",
        "PROD"};
}

// The package's idle time-out ("appTimeout" of its settings, 120 in the example) shortened to
// `seconds`; false when the settings do not name the example's.
inline bool shortenAppTimeout(const fs::path& package, int seconds)
{
    const auto settingsFile = package / "settings.json";
    std::string settings = fileText(settingsFile);
    const std::string timeout = "\"appTimeout\" : 120";
    const auto at = settings.find(timeout);
    if (at == std::string::npos)
        return false;
    settings.replace(at, timeout.size(), "\"appTimeout\" : " + std::to_string(seconds));
    std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << settings;
    return true;
}

// Ends the program with SIGTERM and returns its wait status.
inline int stopProgram(pid_t program)
{
    kill(program, SIGTERM);
    int status = 0;
    if (waitpid(program, &status, 0) != program)
        return -1;
    return status;
}

// One of several programs a test runs side by side: its home, package, output file and process.
struct ProgramRun {
    std::unique_ptr<testsupport::TempFolder> home;
    fs::path package;
    fs::path output;
    pid_t program = -1;
};

} // namespace programtests
