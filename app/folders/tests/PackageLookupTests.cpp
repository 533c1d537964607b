#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/folders/PackageLookup.h"
#include "app/folders/tests/ZipMaker.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace vitrane::app;

class PackageLookupTest : public ::testing::Test {
protected:
    fs::path packages() const { return folder_.path() / "packages"; }

    fs::path addPackage(const std::string& name, const std::optional<std::string>& manifest) const
    {
        const auto package = packages() / name;
        fs::create_directories(package);
        if (manifest)
            std::ofstream(package / "manifest.json") << *manifest;
        return package;
    }

    testsupport::TempFolder folder_{"package-lookup"};
};

TEST_F(PackageLookupTest, TakesTheFirstUsablePackageByName)
{
    addPackage("b.qvpkg", "{}");
    addPackage("a.qvpkg", "{}");
    EXPECT_EQ(installedPackageIn(packages()), packages() / "a.qvpkg");

    // An empty manifest is no usable package, nor is a folder without one.
    addPackage("a.qvpkg", "");
    addPackage("0.qvpkg", std::nullopt);
    EXPECT_EQ(installedPackageIn(packages()), packages() / "b.qvpkg");
}

TEST_F(PackageLookupTest, ExtensionIsExactAndHiddenEntriesCount)
{
    addPackage("X.QVPKG", "{}");
    std::ofstream(packages() / "x.qvpkg.zip") << "zip";
    EXPECT_EQ(installedPackageIn(packages()), std::nullopt);

    addPackage(".hidden.qvpkg", "{}");
    EXPECT_EQ(installedPackageIn(packages()), packages() / ".hidden.qvpkg");
}

TEST_F(PackageLookupTest, MissingFolderGivesNone)
{
    EXPECT_EQ(sortedPackageCandidates(packages()), std::nullopt);
    EXPECT_EQ(installedPackageIn(packages()), std::nullopt);
    fs::create_directories(packages());
    EXPECT_EQ(installedPackageIn(packages()), std::nullopt);
}

TEST_F(PackageLookupTest, OrdersNamesByCodePointAfterCanonicalNormalisation)
{
    // "e" with a combining acute accent normalises to U+00E9, which sorts after "f" and before
    // U+00F0; unnormalised, its first byte would put it before "f".
    addPackage("f.qvpkg", "{}");
    addPackage("e\xCC\x81.qvpkg", "{}");
    addPackage("\xC3\xB0.qvpkg", "{}");
    addPackage("Z.qvpkg", "{}");
    auto sorted = sortedPackageCandidates(packages());
    ASSERT_TRUE(sorted.has_value());
    std::vector<std::string> names;
    for (const auto& path : *sorted)
        names.push_back(path.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"Z.qvpkg", "f.qvpkg", "e\xCC\x81.qvpkg", "\xC3\xB0.qvpkg"}));
}

TEST_F(PackageLookupTest, ManifestMustBeAReadableFileWithBytes)
{
    const auto folderManifest = addPackage("a.qvpkg", std::nullopt);
    fs::create_directory(folderManifest / "manifest.json");
    const auto usable = addPackage("b.qvpkg", "x");
    EXPECT_EQ(firstPackageWithManifest({folderManifest, packages() / "missing.qvpkg", usable}), usable);
    EXPECT_EQ(firstPackageWithManifest({}), std::nullopt);
}

class TestPackageArchiveTest : public PackageLookupTest {
protected:
    fs::path archive() const { return folder_.path() / "test package.zip"; }
    fs::path destination() const { return folder_.path() / "persistent" / "testPackage"; }
    std::string archiveAddress() const { return "file://" + archive().string(); }
};

TEST_F(TestPackageArchiveTest, GivesTheFirstPackageInListingOrderWithoutCheckingItsManifest)
{
    ASSERT_TRUE(appfolderstests::makeZip(
        archive(), {{"one.qvpkg/", ""}, {"two.qvpkg/manifest.json", "{}"}, {"readme.txt", "hello"}}));
    auto package = unzippedTestPackage(archiveAddress(), destination());

    std::optional<fs::path> firstListed;
    for (const auto& entry : fs::directory_iterator(destination())) {
        if (entry.path().extension() == ".qvpkg") {
            firstListed = entry.path();
            break;
        }
    }
    ASSERT_TRUE(firstListed.has_value());
    EXPECT_EQ(package, firstListed);
    EXPECT_TRUE(fs::exists(destination() / "two.qvpkg" / "manifest.json"));
}

TEST_F(TestPackageArchiveTest, OnlyALocalFileAddressIsUnzipped)
{
    ASSERT_TRUE(appfolderstests::makeZip(archive(), {{"one.qvpkg/manifest.json", "{}"}}));
    const std::vector<std::string> refused{
        archive().string(), "not a URL", "", "http://127.0.0.1:9/test.zip", "file://example.com" + archive().string()};
    for (const auto& address : refused) {
        EXPECT_EQ(unzippedTestPackage(address, destination()), std::nullopt) << address;
        EXPECT_FALSE(fs::exists(destination())) << address;
    }
    // The escaped blank of the address is the file's blank.
    ASSERT_TRUE(unzippedTestPackage("file://" + (folder_.path() / "test%20package.zip").string(), destination()));
}

TEST_F(TestPackageArchiveTest, ArchiveWithoutPackagesOrThatFailsGivesNone)
{
    ASSERT_TRUE(appfolderstests::makeZip(archive(), {{"readme.txt", "hello"}}));
    EXPECT_EQ(unzippedTestPackage(archiveAddress(), destination()), std::nullopt);
    ASSERT_TRUE(appfolderstests::makeZip(archive(), {{"one.qvpkg/manifest.json", "{}"}, {"../up.txt", "x"}}));
    fs::remove_all(destination());
    EXPECT_EQ(unzippedTestPackage(archiveAddress(), destination()), std::nullopt);
    EXPECT_FALSE(fs::exists(destination() / "one.qvpkg"));
}

} // namespace
