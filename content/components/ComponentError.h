#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vitrane::core {

class Component;
class Package;

// The local package and component whose server copy has changed. Holds both alive.
struct ComponentConflict {
    std::shared_ptr<Package> localPackage;
    std::shared_ptr<Component> localComponent;
};

// A component exchanged with the builder server that cannot be taken over, with fixed texts.
class ComponentError {
public:
    enum class Kind {
        conflictingChanges,
        unsupportedVersion,
        cantDecodeServerData,
        cantDecodeInternalProperties,
        cantDecodeProperties,
        inconsistentData,
    };

    explicit ComponentError(Kind kind)
        : kind_(kind)
    {
    }
    static ComponentError conflictingChanges(ComponentConflict conflict);

    Kind kind() const { return kind_; }
    const std::optional<ComponentConflict>& conflict() const { return conflict_; }

    // Made afresh on each call, so a renamed component's conflict names its current name.
    std::string errorDescription() const;
    std::string description() const { return errorDescription(); }
    std::optional<std::string> failureReason() const { return std::nullopt; }
    std::optional<std::string> recoverySuggestion() const { return std::nullopt; }

private:
    Kind kind_;
    std::optional<ComponentConflict> conflict_;
};

} // namespace vitrane::core
