#include "storefinder/systempermissions/SystemPermissions.h"

#include <fstream>
#include <iterator>

#include "storefinder/core/StandardOutput.h"
#include "storefinder/systempermissions/PermissionManager.h"

namespace vendrel::systempermissions {
namespace {

constexpr const char* kEmptyLine = "ℹ️ Empty infoDictionary returned from PermissionConfig.getPList()";

std::string conditionLine(const PermissionManager& manager)
{
    return "ℹ️ " + title(propertyKey(manager.permission())) + " condition is set to "
        + std::string(rawValue(manager.condition()));
}

} // namespace

SystemPermissions::SystemPermissions(PermissionsConfiguration configuration)
    : configuration_(std::make_shared<PermissionsConfiguration>(std::move(configuration)))
{
    loadPermissions();
}

InfoDictionary SystemPermissions::getPList()
{
    auto path = bundle() / "Info.manifest";
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) {
        printLine(kEmptyLine);
        return {};
    }
    auto fail = [](const InfoManifestError& error) {
        printLine("❌ Error thrown while fetching plist. " + error.text
            + ". Localized Description: " + error.localizedDescription);
        printLine(kEmptyLine);
        return InfoDictionary{};
    };
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        return fail(
            {"FileReadError.unreadable(\"" + path.string() + "\")", "The file “Info.manifest” couldn’t be opened."});
    }
    auto parsed = parseInfoManifest(bytes.data(), bytes.size());
    if (auto* error = std::get_if<InfoManifestError>(&parsed)) {
        return fail(*error);
    }
    auto& dictionary = std::get<std::optional<InfoDictionary>>(parsed);
    if (!dictionary) {
        printLine(kEmptyLine);
        return {};
    }
    const auto& entries = dictionary->entries;
    if (auto name = entries.find("CFBundleName"); name != entries.end() && name->second) {
        printLine("ℹ️ bundle name " + *name->second);
        appName = name->second;
    } else if (auto display = entries.find("CFBundleDisplayName"); display != entries.end() && display->second) {
        printLine("ℹ️ bundle display name: " + *display->second);
        appName = display->second;
    }
    return std::move(*dictionary);
}

void SystemPermissions::loadPermissions()
{
    InfoDictionary info = getPList();
    std::unordered_set<std::string> declaredKeys;
    for (const auto& entry : info.entries) {
        declaredKeys.insert(entry.first);
    }
    std::unordered_set<std::string> knownKeys;
    for (Permission permission : allPermissions) {
        knownKeys.insert(std::string(rawValue(propertyKey(permission))));
    }

    for (Permission permission : permissions()) {
        std::shared_ptr<PermissionManager> manager;
        if (const auto& given = configuration_->managers()) {
            if (auto found = given->find(permission); found != given->end()) {
                manager = found->second;
            }
        }
        if (!manager) {
            manager = makeDefaultManager(permission);
        }
        if (!manager) {
            continue;
        }
        std::string key(rawValue(propertyKey(permission)));
        if (permission == Permission::notification) {
            manager->setCondition(Condition::required);
            knownKeys.erase(key);
        } else if (info.entries.count(key) != 0) {
            manager->setCondition(Condition::required);
            declaredKeys.erase(key);
            knownKeys.erase(key);
        } else {
            requiresInaccessiblePermission = true;
            manager->setCondition(Condition::inaccessible);
        }
        auto list = requiredPermissions.get();
        list.push_back(manager);
        requiredPermissions = std::move(list);
        printLine(conditionLine(*manager));
    }

    bool anyImplicit = false;
    for (const auto& key : declaredKeys) {
        anyImplicit = anyImplicit || knownKeys.count(key) != 0;
    }
    if (anyImplicit && showImplicitPermissions()) {
        addImplicitPermissions(declaredKeys, knownKeys);
    }
}

void SystemPermissions::addImplicitPermissions(
    const std::unordered_set<std::string>& declaredKeys, const std::unordered_set<std::string>& knownKeys)
{
    for (const auto& key : knownKeys) {
        if (declaredKeys.count(key) == 0) {
            continue;
        }
        auto permission = permissionForKey(key);
        auto manager = permission ? makeDefaultManager(*permission) : nullptr;
        if (manager) {
            printLine(conditionLine(*manager));
            auto list = optionalPermissions.get();
            list.push_back(manager);
            optionalPermissions = std::move(list);
        } else {
            printLine("ℹ️ Permission for key " + key + " not returned from PropertyKey.permission");
        }
    }
}

std::variant<PermissionResult, PermissionError> SystemPermissions::permissionResult() const
{
    if (!allRequiredAuthorized(requiredPermissions.get())) {
        return PermissionError::incompleteAuthorization;
    }
    PermissionResult result;
    for (const auto* list : {&requiredPermissions.get(), &optionalPermissions.get()}) {
        for (const auto& manager : *list) {
            result.details.push_back({title(propertyKey(manager->permission())),
                std::string(rawValue(manager->status())), std::string(displayText(manager->condition()))});
        }
    }
    return result;
}

bool allRequiredAuthorized(const ManagerList& managers)
{
    for (const auto& manager : managers) {
        if (manager->condition() == Condition::required && manager->status() != AuthorizationStatus::authorized) {
            return false;
        }
    }
    return true;
}

} // namespace vendrel::systempermissions
