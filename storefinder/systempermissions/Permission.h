#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vendrel::systempermissions {

// The privacy permissions the module knows, in their fixed order: several
// tables are indexed by it.
enum class Permission {
    bluetooth,
    camera,
    contacts,
    calendar,
    faceUnlock,
    location,
    localNetwork,
    microphone,
    motion,
    music,
    notification,
    photoLibrary,
    reminders,
    vocara,
    speech,
    unknown,
};

// The application-information (Info.manifest) usage-description keys the
// module knows; the raw value is the key itself.
enum class PropertyKey {
    bluetoothAlways,
    camera,
    localNetwork,
    locationWhenInUse,
    location,
    locationAlwaysAndWhenInUse,
    microphone,
    userNotificationCenter,
    photoLibrary,
    speechRecognition,
    contacts,
    calendars,
    reminders,
    vocara,
    motion,
    music,
    faceUnlock,
    unknown,
};

inline constexpr std::array<Permission, 16> allPermissions = {Permission::bluetooth, Permission::camera,
    Permission::contacts, Permission::calendar, Permission::faceUnlock, Permission::location, Permission::localNetwork,
    Permission::microphone, Permission::motion, Permission::music, Permission::notification, Permission::photoLibrary,
    Permission::reminders, Permission::vocara, Permission::speech, Permission::unknown};

// Where a key's picture comes from: a symbol of the runtime's catalogue or an
// image of the module's resource bundle.
struct PermissionImage {
    enum class Source { symbol, bundle };
    Source source = Source::symbol;
    std::string name;
    bool operator==(const PermissionImage&) const = default;
};

PropertyKey propertyKey(Permission permission);
std::string_view rawValue(PropertyKey key);
// The key with that raw value, or nothing.
std::optional<PropertyKey> propertyKeyFromRawValue(std::string_view text);
// The permission whose primary key the key is, or nothing (the two extra
// location keys). The text form compares with the primary keys in order.
std::optional<Permission> permission(PropertyKey key);
std::optional<Permission> permissionForKey(std::string_view keyText);

std::string title(PropertyKey key);
std::string usageDescriptionLabel(PropertyKey key);
PermissionImage image(PropertyKey key);

// What the platform currently says about one permission.
enum class AuthorizationStatus { authorized, denied, notDetermined };
std::string_view rawValue(AuthorizationStatus status);
std::optional<AuthorizationStatus> authorizationStatusFromRawValue(std::string_view text);

// How the application needs a permission.
enum class Condition { required, optional, inaccessible };
std::string_view rawValue(Condition condition);
std::optional<Condition> conditionFromRawValue(std::string_view text);
// Capitalised, as reported in a ResponseDetail.
std::string_view displayText(Condition condition);

struct ResponseDetail {
    std::string permission;
    std::string status;
    std::string condition;
    bool operator==(const ResponseDetail&) const = default;
};

struct PermissionResult {
    std::vector<ResponseDetail> details;
    bool operator==(const PermissionResult&) const = default;
};

enum class PermissionError { authorizedInaccessible, incompleteAuthorization };
// The localised text (the key itself without a translation).
std::string errorDescription(PermissionError error);

// Whether a two-case result holds its success (first) or failure case.
template <typename Success, typename Failure> bool isSuccess(const std::variant<Success, Failure>& result)
{
    return result.index() == 0;
}
template <typename Success, typename Failure> bool isFailure(const std::variant<Success, Failure>& result)
{
    return result.index() == 1;
}

} // namespace vendrel::systempermissions
