#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/builder/PackagePersistence.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;

namespace {

const auto savedPackageIdentifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const auto lowPage = *foundation::UUID::fromString("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
const auto highPage = *foundation::UUID::fromString("E0000000-C51C-4BF4-9960-E1C80E27ABA0");

EncryptionKey packageKey()
{
    auto key = EncryptionKey::make("gIGCg4SFhoeIiYqLjI2Oj5CRkpOUlZaXmJmam5ydnp8=");
    EXPECT_TRUE(key.isSuccess());
    return key.value();
}

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void replaceFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

PackagePersistence::Failure writePackage(Package& package, const std::filesystem::path& folder)
{
    auto done = PackagePersistence::write(package, folder, packageKey()).wait(platform::DispatchTime::distantFuture());
    EXPECT_TRUE(done.has_value());
    return done ? *done : std::nullopt;
}

PackagePersistence::Failure readPackage(
    Package& package, const std::filesystem::path& folder, std::optional<PackageStatus> status = std::nullopt)
{
    auto done
        = PackagePersistence::read(package, folder, packageKey(), status).wait(platform::DispatchTime::distantFuture());
    EXPECT_TRUE(done.has_value());
    return done ? *done : std::nullopt;
}

std::shared_ptr<Package> storedPackage()
{
    auto package = Package::make();
    package->manifest.identifier = savedPackageIdentifier;
    package->pageIdentifiers = {lowPage, highPage};
    package->productPriceCodes = {"P"};
    package->strings["title"] = "Title";
    package->assignStatus(PackageStatus::review);
    package->settings()->setQuelmProduct("Secret product");
    package->settings()->setProductFamilies({{"F", "Secret family"}});
    package->settings()->setContentClassFilters({{"C", "Secret class"}});
    return package;
}

std::vector<std::string> identifiersIn(const std::filesystem::path& path)
{
    auto identifiers = decodeJSON<std::vector<std::string>>(contentsOf(path));
    EXPECT_TRUE(identifiers.isSuccess());
    return identifiers.isSuccess() ? identifiers.value() : std::vector<std::string>{};
}

TEST(VersionSixPackageFolder, WritesEveryEntryAndReadsThemBack)
{
    testsupport::TempFolder folder;
    auto package = storedPackage();
    ASSERT_FALSE(writePackage(*package, folder.path()));
    for (const char* name : {"manifest.json", "settings.json", "status.json", "pageIdentifiers.json", "localData.json",
             "stateProperties.json", "defaultContentActions.json", "productPriceCodes.json", "quelm_project",
             "quelm_product", "class_filter", "class_filters", "creator_version.json", "strings.json",
             "properties.json"})
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
    EXPECT_EQ(contentsOf(folder.path() / "status.json"), "\"IN-REVIEW\"");
    EXPECT_EQ(identifiersIn(folder.path() / "pageIdentifiers.json"),
        (std::vector<std::string>{highPage.uuidString(), lowPage.uuidString()}));

    auto read = Package::make();
    ASSERT_FALSE(readPackage(*read, folder.path()));
    EXPECT_EQ(read->identifier(), savedPackageIdentifier);
    EXPECT_EQ(read->manifest.packageVersion, 6);
    EXPECT_EQ(read->status(), PackageStatus::review);
    EXPECT_EQ(read->pageIdentifiers, (std::vector<foundation::UUID>{highPage, lowPage}));
    EXPECT_EQ(read->productPriceCodes, std::vector<std::string>{"P"});
    EXPECT_EQ(read->settings()->quelmProduct(), "Secret product"); // opened
    EXPECT_EQ(read->settings()->productFamilies(), (std::vector<DeviceType>{{"F", "Secret family"}}));
    EXPECT_TRUE(read->settings()->attachments() != nullptr);

    // Pages name the identifiers when the package holds them.
    package->addPages({Page::make(lowPage)});
    testsupport::TempFolder withPages;
    ASSERT_FALSE(writePackage(*package, withPages.path()));
    EXPECT_EQ(identifiersIn(withPages.path() / "pageIdentifiers.json"), std::vector<std::string>{lowPage.uuidString()});
}

TEST(VersionSixPackageFolder, ProjectProductAndFamiliesAreNeverWrittenInClear)
{
    testsupport::TempFolder folder;
    auto package = storedPackage();
    ASSERT_FALSE(writePackage(*package, folder.path()));
    for (const char* name : {"settings.json", "quelm_product", "class_filter", "class_filters"}) {
        const auto text = contentsOf(folder.path() / name);
        EXPECT_EQ(text.find("Secret"), std::string::npos) << name << ": " << text;
    }
    // The package itself keeps clear text.
    EXPECT_EQ(package->settings()->quelmProduct(), "Secret product");

    // A second write differs only in sealed values.
    testsupport::TempFolder again;
    ASSERT_FALSE(writePackage(*package, again.path()));
    for (const char* name :
        {"manifest.json", "status.json", "pageIdentifiers.json", "localData.json", "stateProperties.json",
            "defaultContentActions.json", "productPriceCodes.json", "creator_version.json", "strings.json"})
        EXPECT_EQ(contentsOf(again.path() / name), contentsOf(folder.path() / name)) << name;
}

TEST(VersionSixPackageFolder, ReadingRules)
{
    testsupport::TempFolder folder;
    ASSERT_FALSE(writePackage(*storedPackage(), folder.path()));
    auto package = Package::make();

    replaceFile(folder.path() / "status.json", "\"SHIPPED\"");
    replaceFile(folder.path() / "productPriceCodes.json", "{bad");
    package->productPriceCodes = {"kept"};
    ASSERT_FALSE(readPackage(*package, folder.path()));
    EXPECT_EQ(package->status(), PackageStatus::draft);
    EXPECT_EQ(package->productPriceCodes, std::vector<std::string>{"kept"});

    std::filesystem::remove(folder.path() / "status.json");
    EXPECT_TRUE(readPackage(*package, folder.path()).has_value());
    ASSERT_FALSE(readPackage(*package, folder.path(), PackageStatus::approved));
    EXPECT_EQ(package->status(), PackageStatus::approved);

    std::filesystem::remove(folder.path() / "creator_version.json");
    ASSERT_FALSE(readPackage(*package, folder.path(), PackageStatus::approved));
    replaceFile(folder.path() / "creator_version.json", "[]");
    EXPECT_TRUE(readPackage(*package, folder.path(), PackageStatus::approved).has_value());

    // A manifest without an identifier fails before anything changes.
    auto untouched = Package::make();
    const auto identifier = untouched->identifier();
    replaceFile(folder.path() / "manifest.json", R"({"packageVersion":6})");
    EXPECT_TRUE(readPackage(*untouched, folder.path(), PackageStatus::approved).has_value());
    EXPECT_EQ(untouched->identifier(), identifier);
    EXPECT_EQ(untouched->status(), PackageStatus::local);
}

} // namespace
