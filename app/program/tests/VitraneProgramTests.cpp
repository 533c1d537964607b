#include <gtest/gtest.h>

#include <csignal>

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/program/tests/ProgramTestSupport.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "webbridge/session/ResourceBundle.h"

namespace fs = std::filesystem;

using namespace programtests;

namespace {

// The names of the actions that the program with that process exports on the session bus (as
// another process of the user reads them: org.gtk.Actions.List on its connection), once it has
// exported them; none when it has not by the deadline.
std::optional<std::vector<std::string>> exportedActions(pid_t program, std::chrono::seconds deadline)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return std::nullopt;
    const auto call
        = [bus](const char* name, const char* path, const char* interface, const char* method, GVariant* arguments) {
              return g_dbus_connection_call_sync(bus, name, path, interface, method, arguments, nullptr,
                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
          };
    std::optional<std::vector<std::string>> found;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!found && std::chrono::steady_clock::now() < end) {
        GVariant* names
            = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr);
        GVariantIter* iter = nullptr;
        const gchar* name = nullptr;
        if (names)
            g_variant_get(names, "(as)", &iter);
        while (iter && !found && g_variant_iter_next(iter, "&s", &name)) {
            if (name[0] != ':')
                continue;
            GVariant* owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", g_variant_new("(s)", name));
            guint32 pid = 0;
            if (owner) {
                g_variant_get(owner, "(u)", &pid);
                g_variant_unref(owner);
            }
            if (static_cast<pid_t>(pid) != program)
                continue;
            if (GVariant* listed = call(name, "/com/vastel/ozt/VitraneApp", "org.gtk.Actions", "List", nullptr)) {
                GVariantIter* actions = nullptr;
                g_variant_get(listed, "(as)", &actions);
                std::vector<std::string> list;
                const gchar* action = nullptr;
                while (g_variant_iter_next(actions, "&s", &action))
                    list.emplace_back(action);
                g_variant_iter_free(actions);
                g_variant_unref(listed);
                found = std::move(list);
            }
        }
        if (iter)
            g_variant_iter_free(iter);
        if (names)
            g_variant_unref(names);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    g_object_unref(bus);
    return found;
}

// Every folder and regular file below `folder` (itself included) whose group or others may use it.
std::vector<std::string> sharedWithOthers(const fs::path& folder)
{
    std::vector<std::string> found;
    const auto check = [&](const fs::path& path) {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0 || !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)))
            return;
        if ((status.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%03o", status.st_mode & 0777);
            found.push_back(path.string() + " " + mode);
        }
    };
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error)))
        return found;
    check(folder);
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error))
        check(walk->path());
    return found;
}

} // namespace

TEST(VitraneProgram, OpensRunsDeliveryAndEndsOnTermination)
{
    // A display of the test's own: the alert's window must get the focus, which a window of a
    // test running beside this one could take.
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-program");
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, {"-isPreviewingPackage", "YES"});
    ASSERT_GT(program, 0);
    // Delivery runs up to the staff sign-on; the shipped configuration names no sign-on page, so it
    // waits there (the alert says why) instead of starting again.
    const bool delivered
        = waitForOutput(output, "No sign-on service: the start-up waits at the sign-on", std::chrono::seconds(60));
    // The program has no window of its own: it becomes active once the alert's window has the focus.
    const bool active = waitForOutput(output, "Scovel app did become active", std::chrono::seconds(60));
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
    EXPECT_TRUE(active) << text;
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

// The road of the run command: a builder's package beside its preview settings in the documents'
// "BuilderPreviews", named by its manifest's identifier, shown through the program's real start
// with no content server configured.
TEST(VitraneProgram, ShowsABuildersPreviewPackageThroughItsRealStart)
{
    const std::string identifier = "5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D"; // the example's manifest
    testsupport::TempFolder home("vitrane-preview");
    const auto previews = home.path() / "Documents/BuilderPreviews";
    fs::create_directories(previews);
    const auto package = previews / (identifier + ".qvpkg");
    fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
    fs::copy_file(fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"), previews / (identifier + ".rtps"));
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output,
        {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + package.string(), "-qvxAuthToken",
            "placeholder", "-deviceSharedSecretKey", "placeholder", "-deviceID", "placeholder",
            "-selectedEnvironment", "PROD"});
    ASSERT_GT(program, 0);
    // The first frame of the landing page is one line with the time since the start.
    const bool shown = waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(90));
    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    const std::string text = programOutput(output);
    EXPECT_TRUE(shown) << text;
    EXPECT_NE(text.find("starting task: setupBuilderPreviewPackageTask"), std::string::npos) << text;
    EXPECT_NE(text.find("loadPackage: begin open package " + identifier), std::string::npos) << text;
    EXPECT_NE(text.find("Completed sequence delivery"), std::string::npos) << text;
    EXPECT_NE(text.find("ScovelWindowController init: window for Home"), std::string::npos) << text;
    // Once in the log file, and once for the terminal the program was started from.
    EXPECT_EQ(occurrences(logsText(home.path(), ".", "Console"), "First frame of page "), 1u) << text;
    EXPECT_EQ(occurrences(fileText(output), "First frame of page Home at "), 1u) << text;
    // No server is configured: operators hear of it once, and nothing asks again in a loop.
    EXPECT_EQ(occurrences(text, "No content server is configured for environment PROD"), 1u) << text;
    EXPECT_NE(logsText(home.path(), "analytics", "Analytics").find("isFirstLaunch"), std::string::npos);
    EXPECT_NE(logsText(home.path(), "systemerror", "SystemError").find("SystemInfo"), std::string::npos);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
}

// A builder's package whose folder is not named by a package identifier leaves nothing to show:
// the program says so on screen and in its log, keeps running, and ends cleanly.
TEST(VitraneProgram, APreviewFolderNotNamedByAnIdentifierIsReportedOnAnErrorPage)
{
    testsupport::TempFolder home("vitrane-preview");
    const auto folder = home.path() / "Documents/BuilderPreviews/Example.qvpkg";
    fs::create_directories(folder.parent_path());
    fs::copy(VITRANE_EXAMPLE_PACKAGE, folder, fs::copy_options::recursive);
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output,
        {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + folder.string(), "-qvxAuthToken",
            "placeholder", "-deviceSharedSecretKey", "placeholder", "-deviceID", "placeholder",
            "-selectedEnvironment", "PROD"});
    ASSERT_GT(program, 0);
    const bool shown = waitForOutput(output, "Showing the start-up error page", std::chrono::seconds(90));
    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    const std::string text = programOutput(output);
    EXPECT_TRUE(shown) << text;
    EXPECT_NE(text.find("Unable to Load QVB Preview"), std::string::npos) << text;
    EXPECT_NE(text.find("Start-up failed: The builder preview package " + folder.string()
                  + " is not named by a package identifier."),
        std::string::npos)
        << text;
    // Also on the terminal the program was started from.
    EXPECT_NE(fileText(output).find("Start-up failed: The builder preview package"), std::string::npos) << text;
    EXPECT_EQ(text.find("Completed sequence delivery"), std::string::npos) << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

// What another process of the user, or another user, finds of a run without a configuration
// profile: no developer action on the session bus; none of the program's folders and files open to
// other users, also those an earlier run left open; one warning where secrets are kept when there
// is no unlocked Secret Service.
TEST(VitraneProgram, ARunKeepsItsActionsFoldersAndSecretsToItself)
{
    testsupport::TempFolder home("vitrane-private");
    const auto data = home.path() / "Documents/PLNPersistentData";
    fs::create_directories(data / "logs");
    fs::create_directories(data / "packages");
    std::ofstream(data / "logs/Console~earlier.log") << "an earlier run";
    std::ofstream(data / "packages/.shared-secret.txt") << "\"earlier secret\"";
    for (const auto& path : {data, data / "logs", data / "packages"})
        fs::permissions(path, fs::perms(0755));
    for (const auto& path : {data / "logs/Console~earlier.log", data / "packages/.shared-secret.txt"})
        fs::permissions(path, fs::perms(0644));
    const auto package = copyExampleAsBuilderPreview(home.path());
    const auto output = home.path() / "output.txt";
    // The builder's credentials, as the builder passes them.
    const std::string token = "TOKEN-5e0c2a91";
    const std::string secret = "SHARED-SECRET-77d1f0";
    const pid_t program = startProgram(home.path(), output,
        {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + package.string(), "-qvxAuthToken",
            token, "-deviceSharedSecretKey", secret, "-deviceID", "4242", "-selectedEnvironment", "PROD"});
    ASSERT_GT(program, 0);
    const bool shown = waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(90));
    const auto actions = exportedActions(program, std::chrono::seconds(60));
    const int status = stopProgram(program);
    const std::string text = programOutput(output);
    EXPECT_TRUE(shown) << text;

    ASSERT_TRUE(actions) << "the program's actions are not on the session bus";
    const auto has
        = [&](const char* name) { return std::find(actions->begin(), actions->end(), name) != actions->end(); };
    EXPECT_TRUE(has("settings"));
    EXPECT_FALSE(has("showLogsAction"));
    EXPECT_FALSE(has("showAnalyticsAction"));

    // The test made the documents folder and the builder's copy; the program made the rest.
    std::vector<std::string> open;
    for (const auto& folder : {data, home.path() / ".config", home.path() / ".local", home.path() / ".cache"}) {
        const auto found = sharedWithOthers(folder);
        open.insert(open.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(open.empty()) << testing::PrintToString(open);
    EXPECT_TRUE(fs::exists(data / "logs/analytics")) << "the run wrote its logs";

    // No log, analytics or system-event file holds the credentials.
    std::error_code error;
    for (fs::recursive_directory_iterator walk(data / "logs", error), end; !error && walk != end;
         walk.increment(error)) {
        if (!walk->is_regular_file())
            continue;
        const std::string logged = fileText(walk->path());
        EXPECT_EQ(logged.find(token), std::string::npos) << walk->path();
        EXPECT_EQ(logged.find(secret), std::string::npos) << walk->path();
    }
    EXPECT_EQ(text.find(token), std::string::npos) << text;
    EXPECT_EQ(text.find(secret), std::string::npos) << text;

    const bool secretService = platform::SecretStore::makeSecretServiceStore() != nullptr;
    EXPECT_EQ(occurrences(text, "No unlocked Secret Service: secrets are kept as files"), secretService ? 0u : 1u)
        << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

// The program as the run command starts it from the build tree finds the web bridge's script
// where the bridge looks when its code is linked into the program (a Release build): beside the
// program, its installed data folder being absent.
TEST(VitraneProgram, FindsTheWebBridgesScriptBesideItselfInTheBuildTree)
{
    const fs::path folder = fs::path(VITRANE_PROGRAM_PATH).parent_path();
    const auto bundle
        = vitrane::webbridge::ResourceBundle::find({folder.parent_path() / "share" / "vitrane", folder, folder});
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->parent_path(), folder);
    EXPECT_TRUE(fs::is_regular_file(*bundle / "SKErrorHandler.js"));
}
