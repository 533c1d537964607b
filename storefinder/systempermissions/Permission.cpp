#include "storefinder/systempermissions/Permission.h"

#include "storefinder/core/LocalizedStrings.h"

namespace vendrel::systempermissions {
namespace {

struct KeyRow {
    std::string_view raw;
    std::string_view title;
    PermissionImage::Source source;
    std::string_view image;
    std::string_view label;
};

using Source = PermissionImage::Source;

// In PropertyKey order.
constexpr std::array<KeyRow, 18> kKeys = {{
    {"NSBluetoothAlwaysUsageDescription", "Bluetooth", Source::bundle, "bluetooth",
        "Permission - Bluetooth Always Usage Text"},
    {"NSCameraUsageDescription", "Camera", Source::symbol, "camera.fill", "Permission - Camera Usage Text"},
    {"NSLocalNetworkUsageDescription", "Local Network", Source::symbol, "dnssd",
        "Permission - Local Network Usage Text"},
    {"NSLocationWhenInUseUsageDescription", "Unknown", Source::symbol, "questionmark", "Unknown"},
    {"NSLocationUsageDescription", "Location", Source::symbol, "location.fill", "Permission - Location Usage Text"},
    {"NSLocationAlwaysAndWhenInUseUsageDescription", "Unknown", Source::symbol, "questionmark", "Unknown"},
    {"NSMicrophoneUsageDescription", "Microphone", Source::symbol, "mic.fill", "Permission - Microphone Usage Text"},
    {"UNUserNotificationCenter", "Notifications", Source::symbol, "bell.badge", ""},
    {"NSPhotoLibraryUsageDescription", "Photo Library", Source::symbol, "photo.stack",
        "Permission - Photo Library Usage Text"},
    {"NSSpeechRecognitionUsageDescription", "Speech Recognition", Source::symbol, "person.wave.2.fill",
        "Permission - Speech Recognition Usage Text"},
    {"NSContactsUsageDescription", "Contacts", Source::symbol, "person.2", "Permission - Contacts Usage Text"},
    {"NSCalendarsUsageDescription", "Calendar", Source::symbol, "calendar",
        "Permission - Calendars Full Access Usage Text"},
    {"NSRemindersUsageDescription", "Reminders", Source::symbol, "list.bullet",
        "Permission - Reminders Full Access Usage Text"},
    {"NSVocaraUsageDescription", "Vocara", Source::bundle, "vocara", "Permission - Vocara Usage Text"},
    {"NSMotionUsageDescription", "Motion", Source::symbol, "figure.walk.motion", "Permission - Motion Usage Text"},
    {"NSVastelMusicUsageDescription", "Music", Source::symbol, "music.note", "Permission - Media Library Usage Text"},
    {"NSFaceUnlockUsageDescription", "Face Unlock", Source::symbol, "faceunlock",
        "Permission - Face Unlock Usage Text"},
    {"UNKNOWN PROPERTY LIST KEY", "Unknown", Source::symbol, "questionmark", "Unknown"},
}};

// The primary key of each permission, in Permission order.
constexpr std::array<PropertyKey, 16> kPrimaryKeys
    = {PropertyKey::bluetoothAlways, PropertyKey::camera, PropertyKey::contacts, PropertyKey::calendars,
        PropertyKey::faceUnlock, PropertyKey::location, PropertyKey::localNetwork, PropertyKey::microphone,
        PropertyKey::motion, PropertyKey::music, PropertyKey::userNotificationCenter, PropertyKey::photoLibrary,
        PropertyKey::reminders, PropertyKey::vocara, PropertyKey::speechRecognition, PropertyKey::unknown};

const KeyRow& row(PropertyKey key)
{
    return kKeys[static_cast<std::size_t>(key)];
}

} // namespace

PropertyKey propertyKey(Permission permission)
{
    return kPrimaryKeys[static_cast<std::size_t>(permission)];
}

std::string_view rawValue(PropertyKey key)
{
    return row(key).raw;
}

std::optional<PropertyKey> propertyKeyFromRawValue(std::string_view text)
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].raw == text) {
            return static_cast<PropertyKey>(i);
        }
    }
    return std::nullopt;
}

std::optional<Permission> permission(PropertyKey key)
{
    return permissionForKey(rawValue(key));
}

std::optional<Permission> permissionForKey(std::string_view keyText)
{
    for (Permission candidate : allPermissions) {
        if (rawValue(propertyKey(candidate)) == keyText) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string title(PropertyKey key)
{
    return std::string(row(key).title);
}

std::string usageDescriptionLabel(PropertyKey key)
{
    return std::string(row(key).label);
}

PermissionImage image(PropertyKey key)
{
    return {row(key).source, std::string(row(key).image)};
}

std::string_view rawValue(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::authorized:
        return "Authorized";
    case AuthorizationStatus::denied:
        return "Denied";
    case AuthorizationStatus::notDetermined:
        break;
    }
    return "Not Determined";
}

std::optional<AuthorizationStatus> authorizationStatusFromRawValue(std::string_view text)
{
    for (auto status :
        {AuthorizationStatus::authorized, AuthorizationStatus::denied, AuthorizationStatus::notDetermined}) {
        if (rawValue(status) == text) {
            return status;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(Condition condition)
{
    switch (condition) {
    case Condition::required:
        return "required";
    case Condition::optional:
        return "optional";
    case Condition::inaccessible:
        break;
    }
    return "inaccessible";
}

std::optional<Condition> conditionFromRawValue(std::string_view text)
{
    for (auto condition : {Condition::required, Condition::optional, Condition::inaccessible}) {
        if (rawValue(condition) == text) {
            return condition;
        }
    }
    return std::nullopt;
}

std::string_view displayText(Condition condition)
{
    switch (condition) {
    case Condition::required:
        return "Required";
    case Condition::optional:
        return "Optional";
    case Condition::inaccessible:
        break;
    }
    return "Inaccessible";
}

std::string errorDescription(PermissionError error)
{
    return localizedString(error == PermissionError::authorizedInaccessible
            ? "Inaccessible permission authorized"
            : "There are required permissions still unauthorized");
}

} // namespace vendrel::systempermissions
