#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "storefinder/systempermissions/SystemPermissions.h"

namespace vendrel::systempermissions {

using PermissionsCompletion = std::function<void(const std::variant<PermissionResult, PermissionError>&)>;

// The ready-made permissions screen: the warning notice when a listed
// permission cannot be asked for, the required section, the optional one
// when wanted, and "Continue", which hands the checker's result to the
// completion (it does not close the screen). The checker is made once, when
// the screen is first installed, and observed.
class PermissionsView final : public platform::ui::Component {
public:
    PermissionsView(PermissionsConfiguration configuration, PermissionsCompletion completion);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    PermissionsConfiguration configuration_;
    PermissionsCompletion completion_;
};

// One list section of permission rows with dividers between them. Making it
// writes the screen's configuration into the checker's required managers.
class PermissionSection final : public platform::ui::Component {
public:
    PermissionSection(std::string header, platform::ui::Binding<ManagerList> permissions,
        std::shared_ptr<SystemPermissions> systemPermissions, const PermissionsConfiguration& configuration);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

    const std::string& header() const { return header_; }
    std::size_t permissionsCount() const { return permissionsCount_; }
    std::optional<Permission> lastPermission() const { return lastPermission_; }

private:
    std::shared_ptr<SystemPermissions> systemPermissions_;
    std::string header_;
    platform::ui::Binding<ManagerList> permissions_;
    std::size_t permissionsCount_ = 0;
    std::optional<Permission> lastPermission_;
};

class InaccessiblePermissionFlag final : public platform::ui::Component {
public:
    explicit InaccessiblePermissionFlag(std::shared_ptr<SystemPermissions> systemPermissions);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<SystemPermissions> systemPermissions_;
};

// Id "continue".
class ContinueButton final : public platform::ui::Component {
public:
    ContinueButton(std::shared_ptr<SystemPermissions> systemPermissions, PermissionsCompletion completion);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<SystemPermissions> systemPermissions_;
    PermissionsCompletion completion_;
};

} // namespace vendrel::systempermissions
