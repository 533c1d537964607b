#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/files/PlatformError.h"

namespace vitrane::core {

class Package;
class Page;

// The local package and page whose server copy has changed. Holds both alive.
struct PageConflict {
    std::shared_ptr<Package> localPackage;
    std::shared_ptr<Page> localPage;
};

// A page exchanged with the builder server that cannot be taken over, with fixed texts.
class PageError {
public:
    // In declaration order: the platform form's code is the position.
    enum class Kind {
        conflictingChanges,
        unsupportedVersion,
        cantDecodeServerData,
        cantDecodeInternalProperties,
        cantDecodeProperties,
        inconsistentData,
    };
    static constexpr std::string_view errorDomain = "VitraneCore.PageError";

    explicit PageError(Kind kind)
        : kind_(kind)
    {
    }
    static PageError conflictingChanges(PageConflict conflict);

    Kind kind() const { return kind_; }
    const std::optional<PageConflict>& conflict() const { return conflict_; }

    // Made afresh on each call, so a renamed page's conflict names its current name.
    std::string errorDescription() const;
    std::string description() const { return errorDescription(); }
    std::optional<std::string> failureReason() const { return std::nullopt; }
    std::optional<std::string> recoverySuggestion() const { return std::nullopt; }
    std::optional<std::string> helpAnchor() const { return std::nullopt; }

    int code() const { return static_cast<int>(kind_); }
    // The error domain, code() and the description.
    PlatformError nsError() const;

private:
    Kind kind_;
    std::optional<PageConflict> conflict_;
};

} // namespace vitrane::core
