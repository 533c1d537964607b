#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "storefinder/systempermissions/InfoManifest.h"
#include "storefinder/systempermissions/PermissionsConfiguration.h"

namespace vendrel::systempermissions {

using ManagerList = std::vector<std::shared_ptr<PermissionManager>>;

// The checker behind the permission screen: reads the bundle's Info.manifest
// once, on creation, and sorts the asked-for permissions into required and
// inaccessible ones (and, when asked, the declared but not asked-for ones
// into optional ones). Main thread.
class SystemPermissions : public platform::ObservableObject {
public:
    explicit SystemPermissions(PermissionsConfiguration configuration);

    const std::filesystem::path& bundle() const { return configuration_->bundle(); }
    const std::vector<Permission>& permissions() const { return configuration_->permissions(); }
    bool showImplicitPermissions() const { return configuration_->showImplicitPermissions(); }
    const PermissionsConfiguration& configuration() const { return *configuration_; }
    // The configuration as the screen hands it to managers; lives as long as the checker.
    const std::shared_ptr<PermissionsConfiguration>& sharedConfiguration() const { return configuration_; }

    platform::Published<ManagerList> requiredPermissions{this};
    platform::Published<ManagerList> optionalPermissions{this};
    std::optional<std::string> appName;
    bool requiresInaccessiblePermission = false;

    // The bundle's Info.manifest; empty on any failure. Sets appName.
    InfoDictionary getPList();
    // Succeeds with every permission's status once each required one is authorised.
    std::variant<PermissionResult, PermissionError> permissionResult() const;

private:
    void loadPermissions();
    void addImplicitPermissions(
        const std::unordered_set<std::string>& declaredKeys, const std::unordered_set<std::string>& knownKeys);

    std::shared_ptr<PermissionsConfiguration> configuration_;
};

// Whether every manager whose condition is required reads authorized.
bool allRequiredAuthorized(const ManagerList& managers);

} // namespace vendrel::systempermissions
