#include <gtest/gtest.h>

#include <csignal>

#include "app/program/tests/ProgramTestSupport.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

using namespace programtests;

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
    EXPECT_EQ(occurrences(text, "First frame of page "), 1u) << text;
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
    EXPECT_EQ(text.find("Completed sequence delivery"), std::string::npos) << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}
