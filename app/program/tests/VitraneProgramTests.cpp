#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program wrote to its streams (in a file beside its home's folders), then what its
// root logger wrote to "Console.log" once logging was set up.
std::string programOutput(const fs::path& file)
{
    std::string text = fileText(file);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path() / "Documents/PLNPersistentData/logs", error))
        if (entry.path().filename().string().starts_with("Console"))
            text += fileText(entry.path());
    return text;
}

// The program with a home of its own, its output (both streams) into a file.
pid_t startProgram(const fs::path& home, const fs::path& output, const std::vector<std::string>& arguments)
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
    std::vector<char*> argv{const_cast<char*>(VITRANE_PROGRAM_PATH)};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VITRANE_PROGRAM_PATH, argv.data());
    _exit(127);
}

bool waitForOutput(const fs::path& output, const std::string& text, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (programOutput(output).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(VitraneProgram, OpensRunsDeliveryAndEndsOnTermination)
{
    testsupport::TempFolder home("vitrane-program");
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, {"-isPreviewingPackage", "YES"});
    ASSERT_GT(program, 0);
    // Delivery runs up to the staff sign-on; no sign-on service exists here, so it waits there
    // (the alert says why) instead of starting again.
    const bool delivered
        = waitForOutput(output, "No sign-on service: the start-up waits at the sign-on", std::chrono::seconds(60));
    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    const std::string text = programOutput(output);
    EXPECT_TRUE(delivered) << text;
    EXPECT_NE(text.find("starting task: resetLifecycle"), std::string::npos);
    EXPECT_NE(text.find("Presenting alert: Error"), std::string::npos) << text;
    EXPECT_EQ(text.find("Cancelled sequence delivery"), std::string::npos) << text;
    // The host's launch order: a first launch, the window's activation, no sanitizer finding.
    EXPECT_NE(text.find("App launch first time"), std::string::npos) << text;
    EXPECT_NE(text.find("Scovel app did become active"), std::string::npos) << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
    // The launch argument was read, never stored.
    std::ifstream defaults(home.path() / ".config" / "vitrane" / "defaults" / "com.vastel.ozt.VitraneApp.json");
    std::stringstream stored;
    stored << defaults.rdbuf();
    EXPECT_EQ(stored.str().find("isPreviewingPackage"), std::string::npos);
}
