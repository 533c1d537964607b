// The permissions screen on the real UI runtime: sections, dividers, the notice and "Continue".
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/host/ViewHost.h"
#include "storefinder/systempermissions/InfoManifest.h"
#include "storefinder/systempermissions/PermissionManager.h"
#include "storefinder/systempermissions/PermissionsView.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"

namespace sp = vendrel::systempermissions;
using namespace platform::ui;
using sp::AuthorizationStatus;
using sp::Condition;
using sp::Permission;

namespace {

class ScreenManager final : public sp::PermissionManager {
public:
    ScreenManager(Permission permission, AuthorizationStatus status)
        : PermissionManager(Condition::optional)
        , status_(status)
        , permission_(permission)
    {
    }
    Permission permission() const override { return permission_; }
    AuthorizationStatus status() const override { return status_; }
    void requestAuthorization(sp::AuthorizationCompletion) override { }

private:
    AuthorizationStatus status_;
    Permission permission_;
};

struct Screen {
    testsupport::TempFolder bundle;
    std::vector<std::variant<sp::PermissionResult, sp::PermissionError>> results;
    sp::PermissionsConfiguration::Managers managers;

    Screen(const std::vector<std::string>& declared, const std::vector<Permission>& listed)
    {
        sp::InfoDictionary info;
        for (const auto& key : declared) {
            info.entries[key] = "why";
        }
        std::ofstream(bundle.path() / "Info.manifest", std::ios::binary)
            << sp::writeInfoManifest(info, sp::PropertyListForm::binary);
        for (Permission permission : listed) {
            managers[permission] = std::make_shared<ScreenManager>(permission, AuthorizationStatus::notDetermined);
        }
        listed_ = listed;
    }

    View view()
    {
        return makeView<sp::PermissionsView>(sp::PermissionsConfiguration(bundle.path(), managers, listed_, false),
            [this](
                const std::variant<sp::PermissionResult, sp::PermissionError>& result) { results.push_back(result); });
    }

private:
    std::vector<Permission> listed_;
};

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

} // namespace

TEST(PermissionsScreen, DividersSitBetweenRowsOnly)
{
    testing::internal::CaptureStdout();
    Screen three({"NSCameraUsageDescription", "NSMicrophoneUsageDescription", "NSSpeechRecognitionUsageDescription"},
        {Permission::camera, Permission::microphone, Permission::speech});
    ViewHost host(three.view(), Size{600, 500});
    Screen one({"NSCameraUsageDescription"}, {Permission::camera});
    ViewHost single(one.view(), Size{600, 500});
    testing::internal::GetCapturedStdout();

    auto frames = testsupport::ui::framesById(host);
    EXPECT_EQ(count(frames, ".divider\":"), 2u) << frames;
    EXPECT_NE(frames.find("camera.divider"), std::string::npos);
    EXPECT_NE(frames.find("microphone.divider"), std::string::npos);
    EXPECT_EQ(frames.find("speech.divider"), std::string::npos);
    EXPECT_EQ(count(testsupport::ui::framesById(single), ".divider\":"), 0u);
    EXPECT_EQ(host.description().find("Inaccessible permission required"), std::string::npos);

    // Making a section hands the configuration to the required managers.
    for (const auto& [permission, manager] : three.managers) {
        EXPECT_NE(manager->configuration(), nullptr);
    }
}

TEST(PermissionsScreen, TheNoticeNamesThisAppWithoutABundleName)
{
    testing::internal::CaptureStdout();
    Screen screen({}, {Permission::microphone});
    ViewHost host(screen.view(), Size{600, 500});
    testing::internal::GetCapturedStdout();
    auto text = host.description();
    EXPECT_NE(text.find("Inaccessible permission required"), std::string::npos) << text;
    EXPECT_NE(text.find("Consider removing this permission or adding the appropriate settings to the app bundle. "
                        "This app may not behave correctly until this permission is accessible."),
        std::string::npos)
        << text;
}

TEST(PermissionsScreen, FramedAtLeast400By300AndIdeally600By500)
{
    testing::internal::CaptureStdout();
    Screen screen({"NSCameraUsageDescription"}, {Permission::camera});
    ViewHost host(screen.view(), Size{600, 500});
    testing::internal::GetCapturedStdout();
    auto text = host.description();
    EXPECT_NE(text.find("minWidth: 400"), std::string::npos) << text;
    EXPECT_NE(text.find("idealWidth: 600"), std::string::npos);
    EXPECT_NE(text.find("minHeight: 300"), std::string::npos);
    EXPECT_NE(text.find("idealHeight: 500"), std::string::npos);
}

TEST(PermissionsScreen, ContinueReportsEachPress)
{
    testing::internal::CaptureStdout();
    Screen screen({"NSCameraUsageDescription"}, {Permission::camera});
    ViewHost host(screen.view(), Size{600, 500});
    testing::internal::GetCapturedStdout();
    auto frame = host.frame(ViewId("continue"));
    ASSERT_TRUE(frame.has_value()) << testsupport::ui::framesById(host);
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*frame)));
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*frame)));
    ASSERT_EQ(screen.results.size(), 2u);
    for (const auto& result : screen.results) {
        ASSERT_TRUE(sp::isFailure(result));
        EXPECT_EQ(std::get<sp::PermissionError>(result), sp::PermissionError::incompleteAuthorization);
    }
}
