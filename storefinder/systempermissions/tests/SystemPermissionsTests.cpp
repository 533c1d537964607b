#include <gtest/gtest.h>

#include <plist/plist.h>

#include <algorithm>
#include <fstream>

#include "storefinder/systempermissions/PermissionManager.h"
#include "storefinder/systempermissions/SystemPermissions.h"
#include "testsupport/TempFolder.h"

namespace sp = vendrel::systempermissions;
namespace pp = platform::permissions;
using sp::AuthorizationStatus;
using sp::Condition;
using sp::Permission;

namespace {

// A host's own manager whose status the test sets.
class SettableManager final : public sp::PermissionManager {
public:
    SettableManager(Permission permission, AuthorizationStatus status)
        : PermissionManager(Condition::optional)
        , status_(status)
        , permission_(permission)
    {
    }
    Permission permission() const override { return permission_; }
    AuthorizationStatus status() const override { return status_; }
    void requestAuthorization(sp::AuthorizationCompletion completion) override { completion(true, std::nullopt); }
    AuthorizationStatus status_;

private:
    Permission permission_;
};

// Ports that answer "not determined" at once, so default managers touch no bus.
struct QuietBluetooth final : pp::BluetoothPermissionPlatform {
    pp::BluetoothAuthorization authorization() const override { return pp::BluetoothAuthorization::notDetermined; }
    std::shared_ptr<void> watch(std::function<void()>) override { return nullptr; }
};
struct QuietCapture final : pp::CapturePermissionPlatform {
    pp::MediaAuthorization authorization(pp::MediaKind) const override { return pp::MediaAuthorization::notDetermined; }
    void requestAccess(pp::MediaKind, std::function<void(bool)>) override { }
};
struct QuietMedia final : pp::PhotoLibraryPermissionPlatform, pp::SpeechPermissionPlatform {
    pp::MediaAuthorization authorization() const override { return pp::MediaAuthorization::notDetermined; }
    void requestAuthorization(std::function<void(pp::MediaAuthorization)>) override { }
};
struct QuietNotifications final : pp::NotificationPermissionPlatform {
    void requestSettings(std::function<void(std::optional<pp::NotificationAuthorization>)> answer) override
    {
        answer(pp::NotificationAuthorization::notDetermined);
    }
    void requestAuthorization(std::function<void(bool, std::optional<pp::PlatformError>)>) override { }
};
struct QuietNetwork final : pp::LocalNetworkPermissionPlatform {
    std::shared_ptr<pp::ServiceBrowser> makeBrowser(const std::string&) override { return nullptr; }
};

enum class Form { xml, binary };

class Checker : public testing::Test {
protected:
    void SetUp() override
    {
        auto media = std::make_shared<QuietMedia>();
        sp::installPermissionPlatforms({std::make_shared<QuietBluetooth>(), std::make_shared<QuietCapture>(), media,
            media, std::make_shared<QuietNotifications>(), std::make_shared<QuietNetwork>()});
    }
    void TearDown() override { sp::installPermissionPlatforms({}); }

    // Writes Info.manifest with the given string entries (and a number under "Count").
    void writeManifest(const std::vector<std::pair<std::string, std::string>>& entries, Form form = Form::xml)
    {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, value] : entries) {
            plist_dict_set_item(dictionary, key.c_str(), plist_new_string(value.c_str()));
        }
        plist_dict_set_item(dictionary, "Count", plist_new_uint(3));
        char* data = nullptr;
        uint32_t length = 0;
        form == Form::xml ? plist_to_xml(dictionary, &data, &length) : plist_to_bin(dictionary, &data, &length);
        writeBytes(std::string(data, length));
        std::free(data);
        plist_free(dictionary);
    }
    void writeBytes(const std::string& bytes)
    {
        std::ofstream(bundle.path() / "Info.manifest", std::ios::binary) << bytes;
    }

    struct Made {
        std::unique_ptr<sp::SystemPermissions> checker;
        std::string output;
    };
    Made make(std::vector<Permission> permissions, bool implicit = false,
        std::optional<sp::PermissionsConfiguration::Managers> managers = std::nullopt)
    {
        testing::internal::CaptureStdout();
        auto checker = std::make_unique<sp::SystemPermissions>(
            sp::PermissionsConfiguration(bundle.path(), std::move(managers), std::move(permissions), implicit));
        return {std::move(checker), testing::internal::GetCapturedStdout()};
    }

    testsupport::TempFolder bundle;
};

std::vector<std::pair<Permission, Condition>> conditions(const sp::ManagerList& managers)
{
    std::vector<std::pair<Permission, Condition>> result;
    for (const auto& manager : managers) {
        result.emplace_back(manager->permission(), manager->condition());
    }
    return result;
}

} // namespace

TEST_F(Checker, DeclaredAndKeylessPermissionsAreRequiredInBothForms)
{
    for (Form form : {Form::xml, Form::binary}) {
        writeManifest({{"NSCameraUsageDescription", "To scan codes"}, {"CFBundleName", "Kiosk"}}, form);
        auto [checker, output] = make({Permission::camera, Permission::notification});
        EXPECT_EQ(conditions(checker->requiredPermissions.get()),
            (std::vector<std::pair<Permission, Condition>>{
                {Permission::camera, Condition::required}, {Permission::notification, Condition::required}}));
        EXPECT_FALSE(checker->requiresInaccessiblePermission);
        EXPECT_TRUE(checker->optionalPermissions->empty());
        EXPECT_EQ(checker->appName, "Kiosk");
        EXPECT_EQ(output,
            "ℹ️ bundle name Kiosk\n"
            "ℹ️ Camera condition is set to required\n"
            "ℹ️ Notifications condition is set to required\n");
    }
}

TEST_F(Checker, AMissingKeyMakesThePermissionInaccessibleButNotBlocking)
{
    writeManifest({{"CFBundleDisplayName", "Shop"}, {"NSLocationWhenInUseUsageDescription", "near"}});
    auto microphone = std::make_shared<SettableManager>(Permission::microphone, AuthorizationStatus::denied);
    auto location = std::make_shared<SettableManager>(Permission::location, AuthorizationStatus::authorized);
    auto [checker, output] = make({Permission::microphone, Permission::location}, true,
        sp::PermissionsConfiguration::Managers{{Permission::microphone, microphone}, {Permission::location, location}});
    EXPECT_TRUE(checker->requiresInaccessiblePermission);
    EXPECT_EQ(microphone->condition(), Condition::inaccessible);
    EXPECT_EQ(location->condition(), Condition::inaccessible); // the when-in-use key is not its key
    EXPECT_TRUE(checker->optionalPermissions->empty());
    EXPECT_EQ(checker->appName, "Shop");
    EXPECT_NE(output.find("ℹ️ bundle display name: Shop\n"), std::string::npos);

    auto result = checker->permissionResult();
    ASSERT_TRUE(sp::isSuccess(result));
    EXPECT_EQ(std::get<sp::PermissionResult>(result).details,
        (std::vector<sp::ResponseDetail>{
            {"Microphone", "Denied", "Inaccessible"}, {"Location", "Authorized", "Inaccessible"}}));
}

TEST_F(Checker, ImplicitPermissionsOnlyWhenAskedFor)
{
    writeManifest({{"NSSpeechRecognitionUsageDescription", "talk"}, {"NSContactsUsageDescription", "people"},
        {"NSLocationWhenInUseUsageDescription", "near"}});
    const std::string contactsLine
        = "ℹ️ Permission for key NSContactsUsageDescription not returned from PropertyKey.permission\n";

    auto [shown, shownOutput] = make({}, true);
    EXPECT_EQ(conditions(shown->optionalPermissions.get()),
        (std::vector<std::pair<Permission, Condition>>{{Permission::speech, Condition::optional}}));
    EXPECT_NE(shownOutput.find(contactsLine), std::string::npos);
    EXPECT_NE(shownOutput.find("ℹ️ Speech Recognition condition is set to optional\n"), std::string::npos);

    auto [hidden, hiddenOutput] = make({}, false);
    EXPECT_TRUE(hidden->optionalPermissions->empty());
    EXPECT_EQ(hiddenOutput, "");

    // A listed contacts has no manager: not required, and still logged as implicit.
    auto [listed, listedOutput] = make({Permission::contacts}, true);
    EXPECT_TRUE(listed->requiredPermissions->empty());
    EXPECT_NE(listedOutput.find(contactsLine), std::string::npos);
}

TEST_F(Checker, ContinuingNeedsEveryRequiredPermission)
{
    writeManifest({{"NSCameraUsageDescription", "scan"}, {"NSMicrophoneUsageDescription", "talk"}});
    auto camera = std::make_shared<SettableManager>(Permission::camera, AuthorizationStatus::notDetermined);
    auto microphone = std::make_shared<SettableManager>(Permission::microphone, AuthorizationStatus::authorized);
    auto [checker, output] = make({Permission::camera, Permission::microphone}, false,
        sp::PermissionsConfiguration::Managers{{Permission::camera, camera}, {Permission::microphone, microphone}});
    auto refused = checker->permissionResult();
    ASSERT_TRUE(sp::isFailure(refused));
    EXPECT_EQ(std::get<sp::PermissionError>(refused), sp::PermissionError::incompleteAuthorization);
    EXPECT_EQ(std::get<sp::PermissionError>(checker->permissionResult()), sp::PermissionError::incompleteAuthorization);

    camera->status_ = AuthorizationStatus::authorized;
    auto granted = checker->permissionResult();
    ASSERT_TRUE(sp::isSuccess(granted));
    EXPECT_EQ(std::get<sp::PermissionResult>(granted).details.size(), 2u);
    EXPECT_TRUE(sp::allRequiredAuthorized({}));
}

TEST_F(Checker, EmptyListAndEmptyManifestSucceedWithoutDetails)
{
    writeManifest({});
    auto [checker, output] = make({}, true);
    EXPECT_TRUE(checker->requiredPermissions->empty());
    EXPECT_TRUE(checker->optionalPermissions->empty());
    EXPECT_FALSE(checker->appName.has_value());
    auto result = checker->permissionResult();
    ASSERT_TRUE(sp::isSuccess(result));
    EXPECT_TRUE(std::get<sp::PermissionResult>(result).details.empty());
}

TEST_F(Checker, MissingOrCorruptManifestLeavesOnlyNotificationsAccessible)
{
    const std::string empty = "ℹ️ Empty infoDictionary returned from PermissionConfig.getPList()\n";
    const std::vector<Permission> asked = {Permission::camera, Permission::notification, Permission::speech};
    const std::vector<std::pair<Permission, Condition>> expected = {{Permission::camera, Condition::inaccessible},
        {Permission::notification, Condition::required}, {Permission::speech, Condition::inaccessible}};

    auto [missing, missingOutput] = make(asked);
    EXPECT_EQ(conditions(missing->requiredPermissions.get()), expected);
    EXPECT_TRUE(missing->requiresInaccessiblePermission);
    EXPECT_EQ(missingOutput.rfind(empty, 0), 0u);

    writeBytes("<?xml version=\"1.0\"?><plist><dict><key>broken");
    auto [corrupt, corruptOutput] = make(asked);
    EXPECT_EQ(conditions(corrupt->requiredPermissions.get()), expected);
    EXPECT_EQ(corruptOutput.rfind("❌ Error thrown while fetching plist. ", 0), 0u) << corruptOutput;
    EXPECT_NE(corruptOutput.find(". Localized Description: "), std::string::npos);
    EXPECT_NE(corruptOutput.find("\n" + empty), std::string::npos);

    // A property list that is no dictionary.
    plist_t array = plist_new_array();
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_xml(array, &data, &length);
    writeBytes(std::string(data, length));
    std::free(data);
    plist_free(array);
    auto [notDictionary, notDictionaryOutput] = make(asked);
    EXPECT_EQ(conditions(notDictionary->requiredPermissions.get()), expected);
    EXPECT_EQ(notDictionaryOutput.rfind(empty, 0), 0u);
}
