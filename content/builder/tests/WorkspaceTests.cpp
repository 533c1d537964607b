#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "content/builder/Workspace.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/identity/AppIdentity.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/engine/SystemEvent.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

// Home, XDG folders, the temporary folder and the defaults of the test process all point into
// one temporary folder (each test runs in a process of its own, before GLib reads them).
class WorkspaceTests : public ::testing::Test {
protected:
    explicit WorkspaceTests(bool withDocuments = true)
    {
        for (const auto* folder : {"home", "cache", "config", "tmp", "defaults"})
            fs::create_directories(root() / folder);
        setenv("HOME", (root() / "home").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root() / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
        setenv("TMPDIR", (root() / "tmp").c_str(), 1);
        if (withDocuments) {
            fs::create_directories(root() / "home" / "Documents");
            std::ofstream(root() / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
        }
        platform::UserDefaults::setStorageFolder(root() / "defaults");
    }

    const fs::path& root() const { return temp_.path(); }
    std::vector<vitrane::ui::SystemEvent> events() const { return events_.events(); }
    static void setWorkspaceDirectory(const std::string& path)
    {
        platform::UserDefaults::standard()->set(std::string(Workspace::directoryDefaultsKey), path);
    }

private:
    testsupport::TempFolder temp_{"content-workspace"};
    testsupport::SystemEventRecorder events_;
};

class WorkspaceWithoutDocumentsTests : public WorkspaceTests {
protected:
    WorkspaceWithoutDocumentsTests()
        : WorkspaceTests(false)
    {
    }
};

platform::AppIdentity noBundleIdentifier()
{
    platform::AppIdentity identity;
    identity.bundleIdentifier.clear();
    return identity;
}

std::vector<std::string> subfolders(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WorkspaceTests, TheConfiguredFolderWinsWhenItExists)
{
    fs::create_directories(root() / "chosen");
    setWorkspaceDirectory((root() / "chosen").string());
    EXPECT_EQ(Workspace::resolveURL(), root() / "chosen");
}

TEST_F(WorkspaceTests, AMissingOrEmptyConfiguredFolderFallsBackToAFreshFolderBesideTheDocuments)
{
    for (const auto& configured : std::vector<std::string>{(root() / "missing").string(), ""}) {
        setWorkspaceDirectory(configured);
        const auto first = Workspace::resolveURL();
        const auto second = Workspace::resolveURL();
        // The temporary folder is on the documents' file system: a new, empty folder there each time.
        EXPECT_EQ(first.parent_path(), root() / "tmp") << configured;
        EXPECT_TRUE(first.filename().string().starts_with("vitrane-workspace-"));
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(first));
        EXPECT_TRUE(fs::is_empty(first));
    }
}

TEST_F(WorkspaceWithoutDocumentsTests, WithoutDocumentsTheTemporaryFolderServes)
{
    setWorkspaceDirectory((root() / "missing").string());
    EXPECT_EQ(Workspace::resolveURL(), root() / "tmp" / "com.vastel.vitrane.workspace");
}

TEST_F(WorkspaceTests, PackagesLiveInTheCacheFolderUnderTheBundleIdentifier)
{
    Workspace workspace(root() / "work");
    EXPECT_EQ(workspace.packagesURL(), root() / "cache" / "com.vastel.ozt.VitraneApp" / "packages");
    EXPECT_EQ(workspace.archivesURL(), root() / "work" / "archives");
    EXPECT_EQ(workspace.originsURL(), root() / "work" / "origins");
    EXPECT_EQ(workspace.screenCaptureURL(), root() / "work" / "screenCapture");
    EXPECT_EQ(workspace.temporaryItemsURL(), root() / "work" / "temporaryItems");
    {
        platform::ScopedAppIdentity identity(noBundleIdentifier());
        EXPECT_EQ(workspace.packagesURL(), root() / "work" / "packages");
    }
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(workspace.packagesURL(), root() / "home" / ".cache" / "com.vastel.ozt.VitraneApp" / "packages");
    unsetenv("HOME");
    EXPECT_EQ(workspace.packagesURL(), root() / "work" / "packages");
    EXPECT_FALSE(fs::exists(root() / "work"));
}

TEST_F(WorkspaceTests, SetupMakesTheFoldersAndMarksTheWorkspace)
{
    platform::ScopedAppIdentity identity(noBundleIdentifier());
    testsupport::LogSinkCapture log;
    Workspace workspace(root() / "work");
    workspace.setup();
    EXPECT_EQ(subfolders(root() / "work"),
        (std::vector<std::string>{
            ".vitrane-workspace", "archives", "origins", "packages", "screenCapture", "temporaryItems"}));
    EXPECT_TRUE(events().empty());
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, vitrane::ui::LogType::info);
    EXPECT_EQ(entries[0].message, "Workspace setup at: " + (root() / "work").string());
    EXPECT_EQ(entries[0].function, "setup()");
    EXPECT_EQ(entries[0].file, "Workspace.cpp");

    const auto item = workspace.makeTemporaryItemDirectory();
    ASSERT_TRUE(item.isSuccess());
    EXPECT_EQ(item.value().parent_path(), root() / "work" / "temporaryItems");
    EXPECT_EQ(item.value().filename().string().size(), 36u);
    EXPECT_TRUE(fs::is_directory(item.value()));
}

TEST_F(WorkspaceTests, ASetupThatCannotMakeTheArchivesFolderStopsThereWithOneErrorEvent)
{
    fs::create_directories(root() / "work");
    std::ofstream(root() / "work" / "archives") << "in the way";
    Workspace workspace(root() / "work");
    workspace.setup();
    EXPECT_TRUE(fs::is_directory(workspace.packagesURL()));
    EXPECT_EQ(subfolders(root() / "work"), std::vector<std::string>{"archives"});
    const auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventType, vitrane::ui::SystemEventType::error);
    EXPECT_FALSE(sent[0].message.empty());
}

TEST_F(WorkspaceTests, CleanupEmptiesAndRemakesAMarkedWorkspaceAndShutdownRemovesIt)
{
    Workspace workspace(root() / "work");
    workspace.setup();
    std::ofstream(root() / "work" / "archives" / "old.zip") << "old";
    testsupport::LogSinkCapture log;
    workspace.cleanup();
    EXPECT_FALSE(fs::exists(root() / "work" / "archives" / "old.zip"));
    EXPECT_TRUE(fs::exists(root() / "work" / Workspace::markerFileName));
    EXPECT_TRUE(fs::is_directory(root() / "work" / "temporaryItems"));
    workspace.shutdown();
    EXPECT_FALSE(fs::exists(root() / "work"));
    EXPECT_TRUE(events().empty());
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
        lines.push_back(entry.function + " " + entry.message);
    const auto path = (root() / "work").string();
    EXPECT_EQ(lines,
        (std::vector<std::string>{"cleanup() Workspace cleanup at: " + path, "setup() Workspace setup at: " + path,
            "shutdown() Workspace shutdown at: " + path}));
}

TEST_F(WorkspaceTests, AFolderTheWorkspaceDidNotMarkIsNeverRemoved)
{
    // A mistyped setting names a folder of the user's.
    const auto precious = root() / "home" / "Pictures";
    fs::create_directories(precious);
    std::ofstream(precious / "holiday.jpg") << "picture";
    setWorkspaceDirectory(precious.string());
    Workspace workspace(Workspace::resolveURL());
    ASSERT_EQ(workspace.url(), precious);
    workspace.setup();
    EXPECT_FALSE(fs::exists(precious / Workspace::markerFileName));
    workspace.cleanup();
    workspace.shutdown();
    EXPECT_TRUE(fs::exists(precious / "holiday.jpg"));
    EXPECT_EQ(events().size(), 2u);

    // Nor the home folder, marked or not, nor a missing folder.
    std::ofstream(root() / "home" / Workspace::markerFileName) << "";
    for (const auto& folder : {root() / "home", root() / "missing"}) {
        Workspace other(folder);
        other.shutdown();
    }
    EXPECT_TRUE(fs::exists(root() / "home" / "Pictures" / "holiday.jpg"));
    EXPECT_EQ(events().size(), 4u);
}

TEST_F(WorkspaceTests, TheSharedWorkspaceIsResolvedAndSetUpOnce)
{
    setWorkspaceDirectory((root() / "missing").string());
    auto& shared = Workspace::shared();
    EXPECT_EQ(&Workspace::shared(), &shared);
    EXPECT_EQ(shared.url().parent_path(), root() / "tmp");
    EXPECT_TRUE(fs::is_directory(shared.archivesURL()));
    EXPECT_TRUE(fs::is_directory(shared.packagesURL()));
    EXPECT_TRUE(fs::exists(shared.url() / Workspace::markerFileName));
}

} // namespace
