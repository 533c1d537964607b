// The permission row on the real UI runtime: its control, its trace and its alert.
#include <gtest/gtest.h>

#include <regex>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "storefinder/systempermissions/PermissionRow.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"

namespace sp = vendrel::systempermissions;
using namespace platform::ui;
using sp::AuthorizationStatus;
using sp::Condition;
using sp::Permission;

namespace {

// A manager that keeps each request's completion for the test to answer.
class AnsweredManager final : public sp::PermissionManager {
public:
    AnsweredManager(Permission permission, Condition condition, AuthorizationStatus status)
        : PermissionManager(condition)
        , status_(status)
        , permission_(permission)
    {
    }
    Permission permission() const override { return permission_; }
    AuthorizationStatus status() const override { return status_; }
    void requestAuthorization(sp::AuthorizationCompletion completion) override
    {
        pending.push_back(std::move(completion));
    }
    std::vector<sp::AuthorizationCompletion> pending;

private:
    AuthorizationStatus status_;
    Permission permission_;
};

struct RowOf {
    std::shared_ptr<sp::PermissionManager> manager;
    ViewHost host;
    explicit RowOf(std::shared_ptr<AnsweredManager> made)
        : manager(made)
        , host(makeView<sp::PermissionRow>(
                   sp::ManagerBinding([this] { return manager; }, [this](auto value) { manager = value; })),
              Size{600, 80})
    {
    }
    bool tap(const std::string& id)
    {
        auto frame = host.frame(ViewId(id));
        return frame && testsupport::ui::tapAt(host, testsupport::ui::centerOf(*frame));
    }
};

std::string answer(AnsweredManager& manager, std::size_t index, bool granted, std::optional<int> errorCode = {})
{
    testing::internal::CaptureStdout();
    std::optional<platform::permissions::PlatformError> error;
    if (errorCode) {
        error = platform::permissions::PlatformError{"Test", *errorCode, "The request failed"};
    }
    manager.pending.at(index)(granted, error);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(PermissionRow, GrantingTurnsTheButtonIntoAuthorized)
{
    auto camera = std::make_shared<AnsweredManager>(
        Permission::camera, Condition::required, AuthorizationStatus::notDetermined);
    RowOf row(camera);
    auto before = row.host.description();
    EXPECT_NE(before.find("\"Authorize\""), std::string::npos) << before;
    EXPECT_NE(before.find("\"Allow access to Camera\""), std::string::npos);
    ASSERT_TRUE(row.tap("camera.authorize"));
    ASSERT_TRUE(row.tap("camera.authorize")); // a second press before the answer asks again
    ASSERT_EQ(camera->pending.size(), 2u);

    auto printed = answer(*camera, 0, true);
    std::regex expected("ℹ️ attempting to authorize camera <.*: 0x[0-9a-f]+>\n"
                        "ℹ️ camera permission was granted. permissionState now equals \"authorized\".\n");
    EXPECT_TRUE(std::regex_match(printed, expected)) << printed;
    testsupport::ui::pumpUntilIdle(row.host);
    auto after = row.host.description();
    EXPECT_NE(after.find("\"Authorized\""), std::string::npos) << after;
    EXPECT_EQ(after.find("\"Authorize\""), std::string::npos);
    EXPECT_NE(after.find("opacity(0.75)"), std::string::npos) << after;
    EXPECT_NE(after.find("disabled"), std::string::npos);
}

TEST(PermissionRow, RefusalAndErrorsShowDenied)
{
    auto mic = std::make_shared<AnsweredManager>(
        Permission::microphone, Condition::required, AuthorizationStatus::notDetermined);
    RowOf row(mic);
    ASSERT_TRUE(row.tap("microphone.authorize"));
    auto printed = answer(*mic, 0, false, 7);
    std::regex expected("❌ Error from permissionRequest\\(\\). return type 'authorized' equals false. Error "
                        "description: The request failed\n"
                        "ℹ️ attempting to authorize microphone .*\n"
                        "ℹ️ microphone permission was denied. permissionState now equals \"denied\".\n");
    EXPECT_TRUE(std::regex_match(printed, expected)) << printed;
    testsupport::ui::pumpUntilIdle(row.host);
    auto after = row.host.description();
    EXPECT_NE(after.find("\"Denied\""), std::string::npos) << after;
    EXPECT_EQ(after.find("opacity(0.75)"), std::string::npos);
}

TEST(PermissionRow, AnAuthorisedManagerStartsAuthorized)
{
    auto bt = std::make_shared<AnsweredManager>(
        Permission::bluetooth, Condition::optional, AuthorizationStatus::authorized);
    RowOf row(bt);
    auto text = row.host.description();
    EXPECT_NE(text.find("\"Authorized\""), std::string::npos) << text;
    EXPECT_FALSE(
        row.host.frame(ViewId("bluetooth.authorize")) && row.tap("bluetooth.authorize") && !bt->pending.empty());
    EXPECT_TRUE(bt->pending.empty());
}

TEST(PermissionRow, InaccessibleExplainsWhatIsMissing)
{
    auto location = std::make_shared<AnsweredManager>(
        Permission::location, Condition::inaccessible, AuthorizationStatus::notDetermined);
    RowOf row(location);
    auto text = row.host.description();
    EXPECT_NE(text.find("\"Inaccessible\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"Authorize\""), std::string::npos);
    ASSERT_TRUE(row.tap("location.info"));
    testsupport::ui::pumpUntilIdle(row.host);
    auto shown = row.host.description();
    EXPECT_NE(shown.find("Location is currently inaccessible"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Permission - Location Usage Text"), std::string::npos);
    EXPECT_NE(shown.find("Allow access to Location"), std::string::npos);
    EXPECT_TRUE(location->pending.empty());
}
