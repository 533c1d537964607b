#include <gtest/gtest.h>

#include <cstdlib>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "content/builder/PackageImport.h"
#include "content/builder/PackageOnDevicePreview.h"
#include "content/builder/Workspace.h"
#include "content/components/Component.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/tests/PackageTestFolder.h"
#include "content/pages/Page.h"
#include "platform/defaults/UserDefaults.h"
#include "testsupport/MainLoop.h"

namespace {

using namespace vitrane::core;
using foundation::UUID;
using packagetests::readText;
using packagetests::RecordedEvents;
using packagetests::TemporaryFolder;
using packagetests::writeText;
namespace fs = std::filesystem;

TEST(PackageImportTest, AnImportedPackageBecomesADraftOfVersionZero)
{
    TemporaryFolder temporary;
    const auto package = Package::make();
    package->url = temporary.path() / "imported.qvpkg";
    package->contentVersion = 9;
    package->assignStatus(PackageStatus::live);
    // A project the system data service does not know is kept.
    const auto project = std::make_shared<QuelmProject>(
        DSGroup{41, "Group"}, 987654, "Unknown", "", std::vector<std::string>{}, std::nullopt);
    package->settings()->setQuelmProject(project);
    const auto page = Page::make("page");
    page->status = Page::Status::complete;
    page->contentVersion = 3;
    const auto component = Component::make(UUID::random());
    component->status = Component::Status::complete;
    component->contentVersion = 2;
    page->addComponent(component);
    package->addPages({page});

    const auto done = prepareForImport(*package);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done.isCompleted(); }));

    EXPECT_EQ(package->settings()->quelmProject(), project);
    EXPECT_EQ(package->status(), PackageStatus::draft);
    EXPECT_EQ(package->pendingPackageStatus, PackageStatus::draft);
    EXPECT_EQ(package->contentVersion, 0);
    EXPECT_EQ(page->status, Page::Status::draft);
    EXPECT_EQ(page->contentVersion, 0);
    EXPECT_EQ(page->quelmDsGroup, 41);
    EXPECT_EQ(page->settings->quelmProject(), project);
    EXPECT_EQ(component->status, Component::Status::draft);
    EXPECT_EQ(component->contentVersion, 0);
    EXPECT_EQ(component->quelmDsGroup, 41);
    EXPECT_EQ(component->settings->quelmProject()->id(), 987654);
    EXPECT_TRUE(fs::is_regular_file(*package->url / "manifest.json"));
    EXPECT_FALSE(fs::exists(*package->url / "content_data"));
}

TEST(PackageImportTest, AFailedWriteIsSentAsAnErrorEvent)
{
    TemporaryFolder temporary;
    const RecordedEvents events;
    const auto package = Package::make();
    writeText(temporary.path() / "file", "not a folder");
    package->url = temporary.path() / "file";
    const auto done = prepareForImport(*package);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done.isCompleted(); }));
    ASSERT_EQ(events.events().size(), 1U);
    EXPECT_EQ(events.events()[0].message.rfind("Error preparing to import package: ", 0), 0U);
    EXPECT_EQ(package->status(), PackageStatus::draft);
}

TEST(PackageImportTest, StatusClasses)
{
    struct Case {
        PackageStatus status;
        bool editable;
        bool finalReviewOrApproved;
    };
    const Case cases[] = {
        {PackageStatus::approved, false, true},
        {PackageStatus::failed, true, false},
        {PackageStatus::live, false, false},
        {PackageStatus::finalReview, false, true},
        {PackageStatus::local, true, false},
        {PackageStatus::review, false, false},
    };
    for (const auto& [status, editable, finalReviewOrApproved] : cases) {
        Package package;
        package.assignStatus(status);
        EXPECT_EQ(isInEditableStatus(package), editable) << rawValue(status);
        EXPECT_EQ(isInFinalReviewOrApproved(package), finalReviewOrApproved) << rawValue(status);
    }
}

// The shared workspace in a temporary folder, its packages folder under a cache folder of ours.
class PackagePreviewFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::UserDefaults::standard()->set(
            std::string(Workspace::directoryDefaultsKey), (temporary_.path() / "workspace").string());
        fs::create_directories(temporary_.path() / "workspace");
        setenv("XDG_CACHE_HOME", (temporary_.path() / "cache").c_str(), 1);
        Workspace::shared().setURL(temporary_.path() / "workspace");
    }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    TemporaryFolder temporary_;
};

TEST_F(PackagePreviewFileTest, TheFileIsNamedByTheIdentifierAndHoldsTheRecord)
{
    Package package;
    package.manifest.identifier = *UUID::fromString("0a1b2c3d-0000-4000-8000-00000000000a");
    const auto packages = Workspace::shared().packagesURL();
    ASSERT_EQ(packages.string().rfind(temporary_.path().string(), 0), 0U);
    // The folder is made when missing.
    fs::remove_all(packages);
    const auto written = writeOnDevicePreviewFile(package);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, packages / "0A1B2C3D-0000-4000-8000-00000000000A.qvpreview");
    const auto text = readText(*written);
    const auto record = boost::json::parse(text).as_object();
    EXPECT_EQ(record.at("packageID").as_string(), "0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(record.at("heroProductName").as_string(), "");
    EXPECT_EQ(record.at("heroProductMPN").as_string(), "");
    EXPECT_EQ(record.at("storeDisplayName").as_string(), " ");
    EXPECT_FALSE(record.contains("previewArchiveID"));
    // Sorted keys: "accessories" first, "storeNumber" last.
    EXPECT_LT(text.find("\"accessories\""), text.find("\"countryCode2L\""));
    EXPECT_LT(text.find("\"packageName\""), text.find("\"storeNumber\""));

    package.settings()->setPackageName("Renamed");
    ASSERT_TRUE(writeOnDevicePreviewFile(package));
    EXPECT_EQ(boost::json::parse(readText(*written)).at("packageName").as_string(), "Renamed");
}

TEST_F(PackagePreviewFileTest, AFileThatCannotBeWrittenGivesNoURLAndOneErrorEvent)
{
    writeText(temporary_.path() / "blocked", "a file where the folders would go");
    setenv("XDG_CACHE_HOME", (temporary_.path() / "blocked").c_str(), 1);
    Workspace::shared().setURL(temporary_.path() / "blocked");
    const RecordedEvents events;
    Package package;
    EXPECT_FALSE(writeOnDevicePreviewFile(package));
    EXPECT_EQ(events.events().size(), 1U);
}

} // namespace
