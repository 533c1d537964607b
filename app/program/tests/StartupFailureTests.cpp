#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "app/configuration/PropertyList.h"
#include "app/program/StartupFolders.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

using namespace programtests;
using vitrane::app::makeRequiredFolder;
using vitrane::app::narrowToOwner;

namespace {

struct Ended {
    bool exited = false;
    int status = -1;
    bool signalled = false;
    bool coreDumped = false;
};

// Waits for the program to end by itself; ends it with SIGKILL after the deadline.
Ended waitForEnd(pid_t program, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(program, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
        return {};
    }
    return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status),
        WIFSIGNALED(status) && WCOREDUMP(status)};
}

Ended terminate(pid_t program)
{
    kill(program, SIGTERM);
    return waitForEnd(program, std::chrono::seconds(60));
}

void expectCleanEnd(const Ended& ended, const std::string& text)
{
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
    EXPECT_TRUE(ended.exited) << text;
    EXPECT_EQ(ended.status, 0) << text;
    EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
}

} // namespace

// What earlier runs left readable by others is the user's alone after the start; links are left
// as they are, and so is what they lead to.
TEST(StartupFolders, WiderModesAreNarrowedToTheOwnerWithoutFollowingLinks)
{
    testsupport::TempFolder root("startup-folders");
    const auto data = root.path() / "PLNPersistentData";
    fs::create_directories(data / "logs/analytics");
    fs::create_directories(data / "packages/Pkg.qvpkg");
    std::ofstream(data / "logs/analytics/Analytics~1.log") << "what shoppers did";
    std::ofstream(data / "packages/.shared-secret.txt") << "\"secret\"";
    std::ofstream(data / "packages/Pkg.qvpkg/tool") << "#!/bin/sh";
    std::ofstream(root.path() / "elsewhere.txt") << "not ours";
    fs::create_symlink(root.path() / "elsewhere.txt", data / "link");
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(data, fs::perms(0777));
    fs::permissions(data / "packages/Pkg.qvpkg/tool", fs::perms(0755));
    fs::permissions(root.path() / "elsewhere.txt", fs::perms(0644));

    narrowToOwner(data);
    const auto mode = [](const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()); };
    EXPECT_EQ(mode(data), 0700u);
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (entry.is_symlink())
            continue;
        EXPECT_EQ(mode(entry.path()) & 077, 0u) << entry.path();
    }
    EXPECT_EQ(mode(data / "logs/analytics"), 0700u);
    EXPECT_EQ(mode(data / "logs/analytics/Analytics~1.log"), 0600u);
    EXPECT_EQ(mode(data / "packages/.shared-secret.txt"), 0600u);
    EXPECT_EQ(mode(data / "packages/Pkg.qvpkg/tool"), 0700u);
    EXPECT_EQ(mode(root.path() / "elsewhere.txt"), 0644u) << "a link is not followed";
    narrowToOwner(root.path() / "missing"); // nothing to do
}

// The folder a start needs is made, parents and all; what stands in its way is named.
TEST(StartupFolders, SayWhichPartOfThePathStopsAFolder)
{
    testsupport::TempFolder root("startup-folders");
    EXPECT_EQ(makeRequiredFolder(root.path() / "a/b/c", "The log folder"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(root.path() / "a/b/c"));
    EXPECT_EQ(makeRequiredFolder(root.path() / "a/b/c", "The log folder"), std::nullopt);

    std::ofstream(root.path() / "file") << "not a folder";
    EXPECT_EQ(makeRequiredFolder(root.path() / "file/logs", "The log folder"),
        "The log folder " + (root.path() / "file/logs").string() + " cannot be made: " + (root.path() / "file").string()
            + " is not a folder.");
    EXPECT_EQ(makeRequiredFolder(root.path() / "file", "The data folder"),
        "The data folder " + (root.path() / "file").string() + " cannot be made: " + (root.path() / "file").string()
            + " is not a folder.");

    if (geteuid() != 0) {
        fs::create_directories(root.path() / "locked");
        fs::permissions(root.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const auto failed = makeRequiredFolder(root.path() / "locked/logs", "The log folder");
        fs::permissions(root.path() / "locked", fs::perms::owner_all);
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->starts_with("The log folder " + (root.path() / "locked/logs").string()
            + " cannot be made: making it in " + (root.path() / "locked").string() + " failed: "))
            << *failed;
    }
}

// A start that leaves nothing to show puts a page on screen naming the folder and the reason, logs
// the same, keeps running and ends cleanly. The programs of the table run side by side.
TEST(StartupErrorPage, APreviewThatCannotBeShownOrAFolderThatCannotBeMadeIsNamedOnIt)
{
    struct Case {
        const char* name;
        // Lays out the home; gives the preview package folder.
        std::function<fs::path(const fs::path& home)> setUp;
        // The reason shown, and the log line of the step that failed.
        std::function<std::string(const fs::path& home, const fs::path& package)> reason;
        std::string logLine;
    };
    const auto inPreviews
        = [](const fs::path& home) { return home / "Documents/BuilderPreviews" / (exampleIdentifier + ".qvpkg"); };
    const std::vector<Case> cases{
        {"missing folder", inPreviews,
            [](const fs::path&, const fs::path& package) {
                return "The builder preview package " + package.string() + " does not exist.";
            },
            "Failed to init Document at "},
        {"no strings.json",
            [&](const fs::path& home) {
                const auto package = inPreviews(home);
                fs::create_directories(package.parent_path());
                fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
                fs::remove(package / "strings.json");
                return package;
            },
            [](const fs::path&, const fs::path& package) {
                return "The builder preview package " + package.string()
                    + " cannot be opened: its file strings.json is missing.";
            },
            "Document initialization failed with error : "},
        {"Documents is a file",
            [](const fs::path& home) {
                std::ofstream(home / "Documents") << "not a folder";
                const auto package = home / "previews" / (exampleIdentifier + ".qvpkg");
                fs::create_directories(package.parent_path());
                fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
                return package;
            },
            [](const fs::path& home, const fs::path&) {
                return "The persistent data folder " + (home / "Documents/PLNPersistentData").string()
                    + " cannot be made: " + (home / "Documents").string() + " is not a folder.";
            },
            "Setup Logging Error: "},
    };

    std::vector<ProgramRun> runs;
    for (const auto& c : cases) {
        ProgramRun run;
        run.home = std::make_unique<testsupport::TempFolder>("vitrane-startup-failure");
        run.package = c.setUp(run.home->path());
        run.output = run.home->path() / "output.txt";
        run.program = startProgram(run.home->path(), run.output, builderPreviewArguments(run.package));
        ASSERT_GT(run.program, 0);
        runs.push_back(std::move(run));
    }
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        auto& run = runs[index];
        SCOPED_TRACE(c.name);
        const std::string line = "Start-up failed: " + c.reason(run.home->path(), run.package);
        const bool shown = waitForOutput(run.output, line, std::chrono::seconds(120))
            && waitForOutput(run.output, "Showing the start-up error page", std::chrono::seconds(30));
        const auto ended = terminate(run.program);
        const std::string text = programOutput(run.output);
        EXPECT_TRUE(shown) << line << "\n" << text;
        EXPECT_NE(text.find(c.logLine), std::string::npos) << text;
        expectCleanEnd(ended, text);
    }
}

// Without the shipped configuration the program cannot start: it says so and ends with status 1,
// without a crash or core dump.
TEST(MissingResources, EndWithTheConfigurationMessageAndStatusOne)
{
    testsupport::TempFolder home("vitrane-no-resources");
    const auto output = home.path() / "output.txt";
    const pid_t program
        = startProgram(home.path(), output, {}, {{"VITRANE_APP_RESOURCES", (home.path() / "nowhere").string()}});
    ASSERT_GT(program, 0);
    const auto ended = waitForEnd(program, std::chrono::seconds(120));
    const std::string text = programOutput(output);
    EXPECT_NE(text.find("Failed to load fallback Configuration from app bundle: "
                        "failedToFindFallbackConfigurationInAppBundle"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("VITRANE_APP_RESOURCES names no folder holding VitraneApp_Resources"), std::string::npos)
        << text;
    EXPECT_TRUE(ended.exited) << text;
    EXPECT_EQ(ended.status, 1) << text;
    EXPECT_FALSE(ended.signalled) << text;
    EXPECT_FALSE(ended.coreDumped) << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
}

// A content server that refuses every connection ("--server 127.0.0.1:1" of the run command: a
// copy of the resources naming it for "PROD"): the package shows all the same, each failed request
// is reported once, nothing asks again in a loop, and no alert covers the page.
TEST(RefusingContentServer, LeavesThePackageShownWithoutLoopsOrAlerts)
{
    testsupport::TempFolder home("vitrane-refused");
    const auto previews = home.path() / "Documents/BuilderPreviews";
    fs::create_directories(previews);
    const auto package = previews / (exampleIdentifier + ".qvpkg");
    fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
    fs::copy_file(
        fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"), previews / (exampleIdentifier + ".rtps"));

    const auto resources = home.path() / "resources/VitraneApp_Resources";
    fs::create_directories(resources.parent_path());
    fs::copy(
        fs::path(VITRANE_PROGRAM_PATH).parent_path() / "VitraneApp_Resources", resources, fs::copy_options::recursive);
    {
        auto configuration = vitrane::app::readPropertyList(fileText(resources / "Configuration.plist"));
        ASSERT_TRUE(configuration);
        auto dictionary = *configuration->get<vitrane::app::PropertyListValue::Dictionary>();
        vitrane::app::PropertyListValue::Dictionary environments;
        if (const auto* existing = dictionary["Environments"].get<vitrane::app::PropertyListValue::Dictionary>())
            environments = *existing;
        vitrane::app::PropertyListValue::Dictionary production;
        if (const auto* existing = environments["PROD"].get<vitrane::app::PropertyListValue::Dictionary>())
            production = *existing;
        production["host"] = "127.0.0.1:1";
        environments["PROD"] = production;
        dictionary["Environments"] = environments;
        const auto written = vitrane::app::xmlPropertyList(dictionary);
        ASSERT_TRUE(written);
        std::ofstream(resources / "Configuration.plist", std::ios::binary | std::ios::trunc) << *written;
    }

    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package),
        {{"VITRANE_APP_RESOURCES", resources.parent_path().string()}});
    ASSERT_GT(program, 0);
    const bool shown = waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120));
    // Every request of the start has failed by now; over a few more seconds none is sent again.
    const bool configurationFailed = waitForOutput(output, "app configuration fetch failed", std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string settled = programOutput(output);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::string later = programOutput(output);
    const auto ended = terminate(program);
    const std::string text = programOutput(output);

    EXPECT_TRUE(shown) << text;
    EXPECT_TRUE(configurationFailed) << text;
    EXPECT_NE(text.find("Completed sequence delivery"), std::string::npos) << text;
    const std::string refused = "Failed to connect to 127.0.0.1 port 1";
    EXPECT_GE(occurrences(settled, refused), 1u) << settled;
    EXPECT_EQ(occurrences(later, refused), occurrences(settled, refused)) << later;
    EXPECT_EQ(occurrences(text, "app configuration fetch failed"), 1u) << text;
    EXPECT_EQ(occurrences(text, "No content server is configured"), 0u) << text;
    // No alert and no error page over the package.
    EXPECT_EQ(text.find("Presenting alert: "), std::string::npos) << text;
    EXPECT_EQ(text.find("Showing the start-up error page"), std::string::npos) << text;
    expectCleanEnd(ended, text);
}
