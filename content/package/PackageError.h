#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "content/files/PlatformError.h"
#include "foundation/core/AnyError.h"

namespace vitrane::core {

// What a conflict needs of the package whose local state differs from the server's copy (the
// package implements it).
class ConflictingPackage {
public:
    virtual ~ConflictingPackage() = default;
    // The name in the package's settings, as it is now.
    virtual std::string packageName() const = 0;
};

struct PackageConflict {
    std::shared_ptr<const ConflictingPackage> localPackage;
};

// A failure of the package model, with the texts a user sees. The texts that name values are
// composed whenever they are asked for.
class PackageError {
public:
    // In this order.
    enum class Kind {
        conflictingChanges,
        saveError,
        localeNotAvailable,
        unsupportedVersion,
        cantDecodeServerData,
        cantDecodeInternalProperties,
        cantDecodeProperties,
        inconsistentData,
    };

    static constexpr const char* errorDomain = "VitraneCore";

    static PackageError localeNotAvailable(std::string locale, std::string currentRegion);
    static PackageError unsupportedVersion() { return {Kind::unsupportedVersion, {}}; }
    static PackageError cantDecodeServerData() { return {Kind::cantDecodeServerData, {}}; }
    static PackageError cantDecodeInternalProperties() { return {Kind::cantDecodeInternalProperties, {}}; }
    static PackageError cantDecodeProperties() { return {Kind::cantDecodeProperties, {}}; }
    static PackageError inconsistentData() { return {Kind::inconsistentData, {}}; }

    Kind kind() const { return kind_; }

    std::string title() const;
    // The description every case has; the error's localized description.
    std::string errorDescription() const;
    // For a missing locale only.
    std::optional<std::string> failureReason() const;
    std::optional<std::string> recoverySuggestion() const;
    std::optional<std::string> helpAnchor() const { return std::nullopt; }

    // 1 for a missing locale, -1 for every other case.
    int nsErrorCode() const;
    // Domain "VitraneCore", the code above, the description (when not empty) and, for a missing
    // locale, its failure reason and recovery suggestion.
    PlatformError nsError() const;

    // What AnyError shows.
    std::string description() const { return errorDescription(); }

private:
    // The save and conflict errors, and what they carry, are the builder's
    // (content/builder/PackageSaveErrors.h).
    friend PackageError conflictingChanges(PackageConflict conflict);
    friend PackageError saveError(foundation::AnyError underlying);
    friend std::optional<PackageConflict> conflict(const PackageError& error);
    friend const foundation::AnyError* underlyingError(const PackageError& error);

    struct Locale {
        std::string locale;
        std::string currentRegion;
    };
    using Payload = std::variant<std::monostate, PackageConflict, foundation::AnyError, Locale>;

    PackageError(Kind kind, Payload payload)
        : kind_(kind)
        , payload_(std::move(payload))
    {
    }

    Kind kind_;
    Payload payload_;
};

// How a client presents a package failure to its user.
class PackageErrorHandler {
public:
    virtual ~PackageErrorHandler() = default;
    virtual void presentError(const std::string& title, const std::string& message) = 0;
};

// The process-wide handler; none at first (the application installs none). Any thread may read
// or replace it.
std::shared_ptr<PackageErrorHandler> packageErrorHandler();
void setPackageErrorHandler(std::shared_ptr<PackageErrorHandler> handler);

} // namespace vitrane::core
