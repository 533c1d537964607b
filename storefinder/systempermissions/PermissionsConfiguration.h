#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "storefinder/systempermissions/Permission.h"

namespace vendrel::systempermissions {

class PermissionManager;

// What a host asks of the permission screen. The bundle is a folder holding
// the application's "Info.manifest".
class PermissionsConfiguration {
public:
    using Managers = std::map<Permission, std::shared_ptr<PermissionManager>>;

    PermissionsConfiguration(std::filesystem::path bundle, std::optional<Managers> managers,
        std::vector<Permission> permissions, bool showImplicitPermissions)
        : bundle_(std::move(bundle))
        , managers_(std::move(managers))
        , permissions_(std::move(permissions))
        , showImplicitPermissions_(showImplicitPermissions)
    {
    }

    const std::filesystem::path& bundle() const { return bundle_; }
    const std::optional<Managers>& managers() const { return managers_; }
    const std::vector<Permission>& permissions() const { return permissions_; }
    bool showImplicitPermissions() const { return showImplicitPermissions_; }

private:
    std::filesystem::path bundle_;
    std::optional<Managers> managers_;
    std::vector<Permission> permissions_;
    bool showImplicitPermissions_;
};

} // namespace vendrel::systempermissions
