#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "storefinder/systempermissions/PermissionManager.h"

namespace vendrel::systempermissions {

// A permission row's own view of its permission.
enum class PermissionState { notDetermined, authorized, denied };
PermissionState permissionState(AuthorizationStatus status);
// The case name, as the row's trace prints it.
std::string_view caseName(PermissionState state);
std::string_view caseName(Permission permission);

using ManagerBinding = platform::ui::Binding<std::shared_ptr<PermissionManager>>;

// "Authorize" while not determined, then the answer in bold colour; it never
// writes the state it shows.
class AuthorizeControl final : public platform::ui::Component {
public:
    AuthorizeControl(std::function<void()> onSelect, platform::ui::Binding<PermissionState> permissionState);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::function<void()> onSelect_;
    platform::ui::Binding<PermissionState> permissionState_;
};

// One permission of the permission screen: icon, name and request text, and
// the control that asks for it (or, when inaccessible, why it cannot be asked
// for). Its state starts from the manager's status and then follows only its
// own requests. Explicit ids: "<case>.authorize", "<case>.info".
class PermissionRow final : public platform::ui::Component {
public:
    explicit PermissionRow(ManagerBinding manager);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // The row's request: asks the manager once and, when the answer comes,
    // prints the trace and sets `state`. An answer off the main thread hands
    // the state change (and the line that reads it back) to the main queue.
    static void authorize(const ManagerBinding& manager, platform::ui::Binding<PermissionState> state);

private:
    ManagerBinding manager_;
};

} // namespace vendrel::systempermissions
