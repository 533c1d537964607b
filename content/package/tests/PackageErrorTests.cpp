#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/builder/PackageSaveErrors.h"
#include "content/package/PackageError.h"

using namespace vitrane::core;

namespace {

class NamedPackage final : public ConflictingPackage {
public:
    std::string name;
    std::string packageName() const override { return name; }
};

struct EmptyDescribedError {
    std::string description() const { return {}; }
};

} // namespace

TEST(PackageError, ComposesItsTextsWhenAsked)
{
    auto package = std::make_shared<NamedPackage>();
    const auto conflict = conflictingChanges({package});
    EXPECT_EQ(conflict.errorDescription(), R"(The package "" has changed on the server)");
    package->name = "Spring Launch";
    EXPECT_EQ(conflict.errorDescription(), R"(The package "Spring Launch" has changed on the server)");
    EXPECT_EQ(conflict.title(), "Conflicting Changes");
    ASSERT_TRUE(vitrane::core::conflict(conflict));
    EXPECT_EQ(vitrane::core::conflict(conflict)->localPackage, package);

    EXPECT_EQ(saveError(EmptyDescribedError{}).errorDescription(), R"(Error saving to the server "")");
    const auto saved = saveError(PlatformError::url(PlatformError::cannotWriteToFile, "Disk full"));
    EXPECT_EQ(saved.errorDescription(), R"(Error saving to the server "Disk full")");
    ASSERT_NE(underlyingError(saved), nullptr);
    EXPECT_TRUE(underlyingError(saved)->is<PlatformError>());

    const auto locale = PackageError::localeNotAvailable("fr_CA", "US");
    EXPECT_EQ(locale.errorDescription(), "Locale `fr_CA` is not available for `US` region.");
    EXPECT_EQ(locale.failureReason(), "Package does not contain a region that supports fr_CA.");
    EXPECT_EQ(locale.recoverySuggestion(), "Add a region that supports the fr_CA locale in Package settings.");
    const auto empty = PackageError::localeNotAvailable("", "");
    EXPECT_EQ(empty.failureReason(), "Package does not contain a region that supports .");
    EXPECT_EQ(empty.recoverySuggestion(), "Add a region that supports the  locale in Package settings.");
}

TEST(PackageError, EachCaseHasItsTitleTextAndCode)
{
    struct Case {
        PackageError error;
        const char* title;
        const char* description;
    };
    const Case cases[] = {
        {PackageError::unsupportedVersion(), "Unsupported Version",
            "This version of Vitrane Builder is too old. Update to a newer version."},
        {PackageError::cantDecodeServerData(), "Unable to Read Server Data",
            "The data from the server can not be decoded"},
        {PackageError::cantDecodeInternalProperties(), "Unable to Read Internal Properties",
            "The package's data can not be decoded"},
        {PackageError::cantDecodeProperties(), "Unable to Read Properties",
            "The package's settings can not be decoded"},
        {PackageError::inconsistentData(), "Inconsistent Data", "The package data is invalid"},
        {saveError(EmptyDescribedError{}), "Unable to Save", R"(Error saving to the server "")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.error.title(), c.title);
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_EQ(foundation::AnyError(c.error).description(), c.description);
        EXPECT_EQ(c.error.failureReason(), std::nullopt);
        EXPECT_EQ(c.error.recoverySuggestion(), std::nullopt);
        EXPECT_EQ(c.error.helpAnchor(), std::nullopt);
        EXPECT_FALSE(conflict(c.error).has_value());
        const auto platform = c.error.nsError();
        EXPECT_EQ(platform.domain, "VitraneCore");
        EXPECT_EQ(platform.code, -1);
        EXPECT_EQ(platform.userInfo.size(), 1U);
        EXPECT_EQ(platform.localizedDescription(), c.description);
    }

    const auto locale = PackageError::localeNotAvailable("fr_CA", "US").nsError();
    EXPECT_EQ(locale.domain, "VitraneCore");
    EXPECT_EQ(locale.code, 1);
    EXPECT_EQ(locale.userInfo.size(), 3U);
    EXPECT_EQ(locale.localizedDescription(), "Locale `fr_CA` is not available for `US` region.");
    EXPECT_EQ(locale.failureReason(), "Package does not contain a region that supports fr_CA.");
    EXPECT_EQ(locale.recoverySuggestion(), "Add a region that supports the fr_CA locale in Package settings.");
}

TEST(PackageError, HandlerIsEmptyUntilAClientInstallsOne)
{
    struct Recorder final : PackageErrorHandler {
        std::vector<std::string> shown;
        void presentError(const std::string& title, const std::string& message) override
        {
            shown.push_back(title + ": " + message);
        }
    };
    EXPECT_EQ(packageErrorHandler(), nullptr);
    auto recorder = std::make_shared<Recorder>();
    setPackageErrorHandler(recorder);
    const auto error = PackageError::inconsistentData();
    packageErrorHandler()->presentError(error.title(), error.errorDescription());
    EXPECT_EQ(recorder->shown, (std::vector<std::string>{"Inconsistent Data: The package data is invalid"}));
    setPackageErrorHandler(nullptr);
    EXPECT_EQ(packageErrorHandler(), nullptr);
}
