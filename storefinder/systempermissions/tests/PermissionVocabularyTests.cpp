#include <gtest/gtest.h>

#include <variant>

#include "storefinder/core/LocalizedStrings.h"
#include "storefinder/systempermissions/Permission.h"

namespace sp = vendrel::systempermissions;
using sp::Permission;
using sp::PropertyKey;

namespace {

struct PermissionRowCase {
    Permission permission;
    const char* key;
    const char* title;
    sp::PermissionImage image;
    const char* label;
};

using Source = sp::PermissionImage::Source;

const PermissionRowCase kPermissionRows[] = {
    {Permission::bluetooth, "NSBluetoothAlwaysUsageDescription", "Bluetooth", {Source::bundle, "bluetooth"},
        "Permission - Bluetooth Always Usage Text"},
    {Permission::camera, "NSCameraUsageDescription", "Camera", {Source::symbol, "camera.fill"},
        "Permission - Camera Usage Text"},
    {Permission::contacts, "NSContactsUsageDescription", "Contacts", {Source::symbol, "person.2"},
        "Permission - Contacts Usage Text"},
    {Permission::calendar, "NSCalendarsUsageDescription", "Calendar", {Source::symbol, "calendar"},
        "Permission - Calendars Full Access Usage Text"},
    {Permission::faceUnlock, "NSFaceUnlockUsageDescription", "Face Unlock", {Source::symbol, "faceunlock"},
        "Permission - Face Unlock Usage Text"},
    {Permission::location, "NSLocationUsageDescription", "Location", {Source::symbol, "location.fill"},
        "Permission - Location Usage Text"},
    {Permission::localNetwork, "NSLocalNetworkUsageDescription", "Local Network", {Source::symbol, "dnssd"},
        "Permission - Local Network Usage Text"},
    {Permission::microphone, "NSMicrophoneUsageDescription", "Microphone", {Source::symbol, "mic.fill"},
        "Permission - Microphone Usage Text"},
    {Permission::motion, "NSMotionUsageDescription", "Motion", {Source::symbol, "figure.walk.motion"},
        "Permission - Motion Usage Text"},
    {Permission::music, "NSVastelMusicUsageDescription", "Music", {Source::symbol, "music.note"},
        "Permission - Media Library Usage Text"},
    {Permission::notification, "UNUserNotificationCenter", "Notifications", {Source::symbol, "bell.badge"}, ""},
    {Permission::photoLibrary, "NSPhotoLibraryUsageDescription", "Photo Library", {Source::symbol, "photo.stack"},
        "Permission - Photo Library Usage Text"},
    {Permission::reminders, "NSRemindersUsageDescription", "Reminders", {Source::symbol, "list.bullet"},
        "Permission - Reminders Full Access Usage Text"},
    {Permission::vocara, "NSVocaraUsageDescription", "Vocara", {Source::bundle, "vocara"},
        "Permission - Vocara Usage Text"},
    {Permission::speech, "NSSpeechRecognitionUsageDescription", "Speech Recognition",
        {Source::symbol, "person.wave.2.fill"}, "Permission - Speech Recognition Usage Text"},
    {Permission::unknown, "UNKNOWN PROPERTY LIST KEY", "Unknown", {Source::symbol, "questionmark"}, "Unknown"},
};

} // namespace

TEST(PermissionVocabulary, EveryPermissionReachesItsPrimaryKeyAndBack)
{
    ASSERT_EQ(sp::allPermissions.size(), std::size(kPermissionRows));
    EXPECT_EQ(sp::allPermissions.back(), Permission::unknown);
    for (std::size_t i = 0; i < std::size(kPermissionRows); ++i) {
        const auto& expected = kPermissionRows[i];
        SCOPED_TRACE(expected.key);
        EXPECT_EQ(sp::allPermissions[i], expected.permission);
        PropertyKey key = sp::propertyKey(expected.permission);
        EXPECT_EQ(sp::rawValue(key), expected.key);
        EXPECT_EQ(sp::title(key), expected.title);
        EXPECT_EQ(sp::image(key), expected.image);
        EXPECT_EQ(sp::usageDescriptionLabel(key), expected.label);
        EXPECT_EQ(sp::permission(key), expected.permission);
        EXPECT_EQ(sp::permissionForKey(expected.key), expected.permission);
        EXPECT_EQ(sp::propertyKeyFromRawValue(expected.key), key);
    }
}

TEST(PermissionVocabulary, ExtraLocationKeysAreUnknownAndNoPermission)
{
    for (const char* raw : {"NSLocationWhenInUseUsageDescription", "NSLocationAlwaysAndWhenInUseUsageDescription"}) {
        SCOPED_TRACE(raw);
        auto key = sp::propertyKeyFromRawValue(raw);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(sp::title(*key), "Unknown");
        EXPECT_EQ(sp::usageDescriptionLabel(*key), "Unknown");
        EXPECT_EQ(sp::image(*key), (sp::PermissionImage{Source::symbol, "questionmark"}));
        EXPECT_FALSE(sp::permission(*key).has_value());
        EXPECT_FALSE(sp::permissionForKey(raw).has_value());
    }
    EXPECT_FALSE(sp::permissionForKey("NSSomethingElse").has_value());
    EXPECT_FALSE(sp::propertyKeyFromRawValue("").has_value());
}

TEST(PermissionVocabulary, StatusAndConditionRawValues)
{
    using sp::AuthorizationStatus;
    using sp::Condition;
    EXPECT_EQ(sp::authorizationStatusFromRawValue("Not Determined"), AuthorizationStatus::notDetermined);
    EXPECT_EQ(sp::authorizationStatusFromRawValue("Authorized"), AuthorizationStatus::authorized);
    EXPECT_EQ(sp::authorizationStatusFromRawValue("Denied"), AuthorizationStatus::denied);
    EXPECT_FALSE(sp::authorizationStatusFromRawValue("authorized").has_value());
    EXPECT_FALSE(sp::authorizationStatusFromRawValue("").has_value());

    for (auto condition : {Condition::required, Condition::optional, Condition::inaccessible}) {
        EXPECT_EQ(sp::conditionFromRawValue(sp::rawValue(condition)), condition);
    }
    EXPECT_EQ(sp::rawValue(Condition::inaccessible), "inaccessible");
    EXPECT_EQ(sp::displayText(Condition::required), "Required");
    EXPECT_EQ(sp::displayText(Condition::optional), "Optional");
    EXPECT_EQ(sp::displayText(Condition::inaccessible), "Inaccessible");
    EXPECT_FALSE(sp::conditionFromRawValue("Required").has_value());
}

TEST(PermissionVocabulary, ErrorTextsAreLocalisedKeys)
{
    EXPECT_EQ(sp::errorDescription(sp::PermissionError::incompleteAuthorization),
        "There are required permissions still unauthorized");
    EXPECT_EQ(sp::errorDescription(sp::PermissionError::authorizedInaccessible), "Inaccessible permission authorized");
    vendrel::installStringTable({{"There are required permissions still unauthorized", "Noch nicht erlaubt"}});
    EXPECT_EQ(sp::errorDescription(sp::PermissionError::incompleteAuthorization), "Noch nicht erlaubt");
    vendrel::installStringTable({});

    std::variant<sp::PermissionResult, sp::PermissionError> success = sp::PermissionResult{};
    std::variant<sp::PermissionResult, sp::PermissionError> failure = sp::PermissionError::incompleteAuthorization;
    EXPECT_TRUE(sp::isSuccess(success));
    EXPECT_FALSE(sp::isFailure(success));
    EXPECT_TRUE(sp::isFailure(failure));
    EXPECT_FALSE(sp::isSuccess(failure));
}
