#include "content/builder/PackageSaveErrors.h"

#include <utility>
#include <variant>

namespace vitrane::core {

PackageError conflictingChanges(PackageConflict conflict)
{
    return {PackageError::Kind::conflictingChanges, std::move(conflict)};
}

PackageError saveError(foundation::AnyError underlying)
{
    return {PackageError::Kind::saveError, std::move(underlying)};
}

std::optional<PackageConflict> conflict(const PackageError& error)
{
    if (const auto* found = std::get_if<PackageConflict>(&error.payload_))
        return *found;
    return std::nullopt;
}

const foundation::AnyError* underlyingError(const PackageError& error)
{
    return std::get_if<foundation::AnyError>(&error.payload_);
}

} // namespace vitrane::core
