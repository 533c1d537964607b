#pragma once

#include <optional>

#include "content/package/PackageError.h"
#include "foundation/core/AnyError.h"

namespace vitrane::core {

// The package errors of the builder's saving: a package whose server copy changed since it was
// read, and a save the server refused, with what each carries. The player saves no package, so it
// meets neither; their texts are the package error's own.

PackageError conflictingChanges(PackageConflict conflict);
PackageError saveError(foundation::AnyError underlying);
// The conflict of a conflicting-changes error; none for every other kind.
std::optional<PackageConflict> conflict(const PackageError& error);
// The failure a save error carries; null for every other kind.
const foundation::AnyError* underlyingError(const PackageError& error);

} // namespace vitrane::core
