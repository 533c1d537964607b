#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/backend/QVXHeader.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {
class TemporaryFolder {
public:
    TemporaryFolder()
        : path_(fs::temp_directory_path() / ("qvxheader-" + std::to_string(::getpid())))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};
} // namespace

TEST(QVXHeader, NamesAndConstants)
{
    const std::pair<std::string_view, const char*> names[] = {
        {QVXHeader::accessKey, "X-Vastel-Client-Access-Key"},
        {QVXHeader::appID, "X-Vastel-Client-App-ID"},
        {QVXHeader::appName, "X-Vastel-Client-App-Name"},
        {QVXHeader::appVersion, "X-Vastel-Client-App-Version"},
        {QVXHeader::assetFile, "X-Vastel-Client-Asset-File"},
        {QVXHeader::qvxToken, "X-Vastel-Client-QVX-Token"},
        {QVXHeader::deviceID, "X-Vastel-Client-Device-ID"},
        {QVXHeader::deviceType, "X-Vastel-Client-Device-Type"},
        {QVXHeader::sandbox, "X-Vastel-Client-Sandbox"},
        {QVXHeader::serialNumber, "X-Vastel-Client-Device-Serial-Number"},
        {QVXHeader::storeNumber, "X-Vastel-Client-Store-Number"},
        {QVXHeader::timestamp, "X-Vastel-Client-Timestamp"},
        {QVXHeader::transactionID, "X-Vastel-Txn-ID"},
        {remotePushNotificationReceived, "Core.remotePushNotificationReceived"},
    };
    for (const auto& [constant, text] : names)
        EXPECT_EQ(constant, text);
}

TEST(CoreResourceBundle, OnlyFoldersCount)
{
    TemporaryFolder root;
    const auto empty = root.path() / "empty";
    const auto withFile = root.path() / "withFile";
    const auto withFolder = root.path() / "withFolder";
    const auto notAFolder = root.path() / "plain";
    fs::create_directories(empty);
    fs::create_directories(withFile);
    std::ofstream(withFile / coreResourceBundleName) << "not a bundle";
    fs::create_directories(withFolder / coreResourceBundleName);
    std::ofstream(notAFolder) << "a file";

    EXPECT_EQ(findCoreResourceBundle({notAFolder, root.path() / "missing", empty, withFile, withFolder}),
        withFolder / coreResourceBundleName);
    EXPECT_FALSE(findCoreResourceBundle({empty, withFile, notAFolder}));
    EXPECT_FALSE(findCoreResourceBundle({}));
}

TEST(CoreResourceBundle, FoundOnceUnderTheOverride)
{
    TemporaryFolder root;
    fs::create_directories(root.path() / coreResourceBundleName);
    ::setenv(std::string(coreResourceBundleOverride).c_str(), root.path().c_str(), 1);
    const auto& first = coreResourceBundle();
    ::unsetenv(std::string(coreResourceBundleOverride).c_str());
    EXPECT_EQ(first, root.path() / coreResourceBundleName);
    EXPECT_EQ(&coreResourceBundle(), &first);
}

TEST(CoreResourceBundleDeathTest, MissingBundleStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder root;
    std::ofstream(root.path() / "file") << "x";
    // A file named by the override is not taken, and nothing else holds the bundle here.
    EXPECT_DEATH(
        {
            ::setenv(std::string(coreResourceBundleOverride).c_str(), (root.path() / "file").c_str(), 1);
            coreResourceBundle();
        },
        "unable to find bundle named VitraneCore_VitraneCore");
}
