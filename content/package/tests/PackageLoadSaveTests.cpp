#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "content/builder/PackageEditing.h"
#include "content/components/Component.h"
#include "content/files/JSONCoding.h"
#include "content/files/PlatformError.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/tests/PackageTestFolder.h"
#include "content/pages/Page.h"
#include "testsupport/MainLoop.h"

namespace {

using namespace vitrane::core;
using foundation::UUID;
using packagetests::readText;
using packagetests::TemporaryFolder;
using packagetests::writeText;
namespace fs = std::filesystem;

UUID loadSaveUUID(const char* text)
{
    return *UUID::fromString(text);
}

const UUID idA = loadSaveUUID("A0000000-0000-4000-8000-000000000000");
const UUID idF = loadSaveUUID("F0000000-0000-4000-8000-000000000000");
const UUID id1 = loadSaveUUID("10000000-0000-4000-8000-000000000000");

Package::Loaded loadPackage(const fs::path& folder)
{
    const auto loading = Package::load(folder);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return loading.isCompleted(); }));
    return *loading.wait(platform::DispatchTime::distantFuture());
}

Package::Failure writePackage(Package& package)
{
    const auto writing = package.write(false, false);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return writing.isCompleted(); }));
    return *writing.wait(platform::DispatchTime::distantFuture());
}

class PackageLoadSaveTest : public testing::Test {
protected:
    void writeMinimalFolder(const std::string& properties = "{}")
    {
        writeText(
            folder() / "manifest.json", R"({"packageVersion":6,"identifier":"0a1b2c3d-0000-4000-8000-00000000000a"})");
        writeText(folder() / "strings.json", "{}");
        writeText(folder() / "properties.json", properties);
    }
    // A properties file whose local data entry holds the record.
    static std::string propertiesWith(const LocalPersistentPackageData& record)
    {
        auto text = packagePropertiesText(boost::json::object{}, record);
        return text.isSuccess() ? text.value() : std::string();
    }
    fs::path folder() const { return temporary_.path() / "package.qvpkg"; }

    TemporaryFolder temporary_;
};

TEST_F(PackageLoadSaveTest, AFolderWithOnlyAManifestDoesNotLoad)
{
    writeText(
        folder() / "manifest.json", R"({"packageVersion":7,"identifier":"0A1B2C3D-0000-4000-8000-00000000000A"})");
    EXPECT_TRUE(loadPackage(folder()).isFailure());
}

TEST_F(PackageLoadSaveTest, EmptyStringsAndPropertiesLoadWithInitialValues)
{
    writeMinimalFolder();
    const auto loaded = loadPackage(folder());
    ASSERT_TRUE(loaded.isSuccess()) << loaded.error().description();
    const auto& package = *loaded.value();
    EXPECT_EQ(package.url, folder());
    EXPECT_EQ(package.identifierString(), "0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(package.manifest.version, 1);
    EXPECT_TRUE(package.strings.empty());
    EXPECT_TRUE(package.properties().empty());
    EXPECT_EQ(package.status(), PackageStatus::local);
    EXPECT_TRUE(package.pageIdentifiers.empty());
    EXPECT_EQ(package.contentVersion, 0);
    EXPECT_TRUE(package.pages().empty());
    EXPECT_NE(package.settings()->attachments(), nullptr);
}

TEST_F(PackageLoadSaveTest, LocalDataStatusAndPageOrder)
{
    struct Case {
        const char* status;
        PackageStatus expected;
    };
    for (const auto& [text, expected] :
        {Case{"IN-REVIEW", PackageStatus::review}, Case{"NOT-A-STATUS", PackageStatus::draft}}) {
        LocalPersistentPackageData record;
        record.status = text;
        record.pageIdentifiers = {idA, idF, id1};
        writeMinimalFolder(propertiesWith(record));
        const auto loaded = loadPackage(folder());
        ASSERT_TRUE(loaded.isSuccess()) << loaded.error().description();
        EXPECT_EQ(loaded.value()->status(), expected) << text;
        EXPECT_EQ(loaded.value()->pageIdentifiers, (std::vector<UUID>{idF, idA, id1}));
    }
    writeText(folder() / "pageIdentifiers.json",
        R"(["10000000-0000-4000-8000-000000000000", "A0000000-0000-4000-8000-000000000000"])");
    const auto loaded = loadPackage(folder());
    ASSERT_TRUE(loaded.isSuccess());
    EXPECT_EQ(loaded.value()->pageIdentifiers, (std::vector<UUID>{id1, idA}));
}

TEST_F(PackageLoadSaveTest, AComponentOfTwoPagesIsListedOnce)
{
    const auto package = Package::make();
    const auto shared = Component::make(UUID::random());
    const auto first = Page::make("first");
    const auto second = Page::make("second");
    first->addComponent(shared);
    second->addComponent(shared);
    package->addPages({first, second});
    EXPECT_EQ(package->allComponents().size(), 1U);
}

TEST_F(PackageLoadSaveTest, TheSummaryNamesThePackageAndItsPages)
{
    const auto package = Package::make();
    package->settings()->setPackageName("Window display");
    const auto page = Page::make(idA);
    page->settings->setName("Front");
    package->addPages({page});
    const auto summary = package->summary();
    EXPECT_EQ(summary.size(), 5U);
    EXPECT_EQ(summary.at("name").as_string(), "Window display");
    EXPECT_EQ(summary.at("countries").as_array().size(), package->settings()->countries().size());
    EXPECT_EQ(summary.at("pages").as_array().at(0).as_string(), "Front");
    EXPECT_EQ(summary.at("page_identifiers").as_array().at(0).as_string(), "A0000000-0000-4000-8000-000000000000");
}

TEST_F(PackageLoadSaveTest, ANeverSavedPackageIsNotWritten)
{
    Package package;
    const auto failure = writePackage(package);
    ASSERT_TRUE(failure);
    const auto* error = failure->as<PlatformError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain, PlatformError::urlErrorDomain);
    EXPECT_EQ(error->code, -3003);
    EXPECT_TRUE(fs::is_empty(temporary_.path()));
}

TEST_F(PackageLoadSaveTest, ANewEmptyPackageWritesItsFilesAndFolders)
{
    Package package;
    package.url = folder();
    ASSERT_FALSE(writePackage(package));
    for (const auto* file :
        {"manifest.json", "strings.json", "properties.json", "localData.json", "settings.json", "pageIdentifiers.json"})
        EXPECT_TRUE(fs::is_regular_file(folder() / file)) << file;
    for (const auto* subfolder : {"Attachments", "assets", "websites"})
        EXPECT_TRUE(fs::is_directory(folder() / subfolder)) << subfolder;
    EXPECT_EQ(readText(folder() / "strings.json"), "{}");
    EXPECT_EQ(boost::json::parse(readText(folder() / "localData.json")), boost::json::array());
    EXPECT_EQ(boost::json::parse(readText(folder() / "pageIdentifiers.json")), boost::json::array());
    const auto properties = boost::json::parse(readText(folder() / "properties.json")).as_object();
    EXPECT_EQ(properties.size(), 1U);
    EXPECT_TRUE(properties.at(packageDataKey).is_string());
}

TEST_F(PackageLoadSaveTest, VersionsAreWrittenAsCurrent)
{
    writeMinimalFolder();
    auto loaded = loadPackage(folder());
    ASSERT_TRUE(loaded.isSuccess());
    auto& package = *loaded.value();
    EXPECT_EQ(package.manifest.packageVersion, 6);
    const auto page = Page::make("page");
    const auto component = Component::make(UUID::random());
    component->manifest.componentVersion = 3;
    page->addComponent(component);
    package.addPages({page});
    ASSERT_FALSE(writePackage(package));
    const auto manifest = boost::json::parse(readText(folder() / "manifest.json")).as_object();
    EXPECT_EQ(manifest.at("packageVersion").as_int64(), 7);
    const auto componentManifest
        = boost::json::parse(readText(folder() / (component->identifierString() + ".qvcmp") / "manifest.json"))
              .as_object();
    EXPECT_EQ(componentManifest.at("componentVersion").as_int64(), 6);
}

TEST_F(PackageLoadSaveTest, WriteThenLoadGivesAnEqualPackage)
{
    Package package;
    package.url = folder();
    package.strings = {{"greeting", "Hello"}};
    package.contentVersion = 4;
    package.settings()->setPackageName("Window display");
    package.assignStatus(PackageStatus::draft);
    const auto page = Page::make("page");
    const auto component = Component::make(UUID::random());
    // A component writes its tree's bytes as held: give it some.
    component->setDecodedViewData(component->decodedViewData());
    page->addComponent(component);
    package.addPages({page});
    ASSERT_FALSE(writePackage(package));

    auto loaded = loadPackage(folder());
    ASSERT_TRUE(loaded.isSuccess()) << loaded.error().description();
    auto& copy = *loaded.value();
    const auto pageFolder = folder() / (page->identifierString() + ".qvpg");
    auto readPage = Page::read(folder(), pageFolder);
    ASSERT_TRUE(readPage.isSuccess()) << readPage.error().description();
    auto readComponent = Component::read(folder(), folder() / (component->identifierString() + ".qvcmp"));
    ASSERT_TRUE(readComponent.isSuccess()) << readComponent.error().description();
    readPage.value()->addComponent(readComponent.value());
    copy.addPages({readPage.value()});

    EXPECT_EQ(copy.strings, package.strings);
    EXPECT_EQ(copy.contentVersion, 4);
    EXPECT_TRUE(isEqual(package, copy, true));
    EXPECT_TRUE(package == copy);
}

// A file already there is replaced, not written through: a link in the folder must not lead the
// write to a file outside it.
TEST_F(PackageLoadSaveTest, FilesAreReplacedNotWrittenThrough)
{
    Package package;
    package.url = folder();
    const auto outside = temporary_.path() / "outside.json";
    writeText(outside, "keep");
    fs::create_directories(folder());
    fs::create_symlink(outside, folder() / "strings.json");
    ASSERT_FALSE(writePackage(package));
    EXPECT_EQ(readText(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(folder() / "strings.json"));
}

class PackageReplaceFoldersTest : public PackageLoadSaveTest {
protected:
    void SetUp() override
    {
        package_.url = folder();
        for (const auto* name : {"content_data", "assets", "websites"}) {
            writeText(folder() / name / "old.txt", "old");
            writeText(source() / name / "new.png", "new");
        }
    }
    fs::path source() const { return temporary_.path() / "source"; }
    std::vector<std::string> entries(const fs::path& path) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Package package_;
};

TEST_F(PackageReplaceFoldersTest, TheSourceFoldersTakeThePlaceOfTheOldOnes)
{
    ASSERT_FALSE(replaceContentFolders(package_, source()));
    for (const auto* name : {"content_data", "assets", "websites"}) {
        EXPECT_EQ(entries(folder() / name), std::vector<std::string>{"new.png"}) << name;
        EXPECT_FALSE(fs::exists(source() / name)) << name;
    }
    EXPECT_EQ(entries(folder()), (std::vector<std::string>{"assets", "content_data", "websites"}));
    ASSERT_EQ(package_.assets.size(), 1U);
}

TEST_F(PackageReplaceFoldersTest, AMissingFolderChangesNothing)
{
    package_.strings = {{"kept", "yes"}};
    for (const auto& missing : {folder() / "websites", source() / "assets"}) {
        SetUp();
        fs::remove_all(missing);
        EXPECT_TRUE(replaceContentFolders(package_, source())) << missing;
        for (const auto* name : {"content_data", "assets", "websites"}) {
            if (fs::exists(folder() / name)) {
                EXPECT_EQ(entries(folder() / name), std::vector<std::string>{"old.txt"}) << name;
            }
            if (fs::exists(source() / name)) {
                EXPECT_EQ(entries(source() / name), std::vector<std::string>{"new.png"}) << name;
            }
        }
        EXPECT_TRUE(fs::exists(source() / "content_data"));
        EXPECT_TRUE(package_.assets.empty());
        EXPECT_EQ(package_.strings.size(), 1U);
    }
}

} // namespace
