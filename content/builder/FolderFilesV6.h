#pragma once

// What the version-6 folder writers and readers share: each file JSON (pretty, sorted keys,
// ISO 8601 dates), written whole through a temporary file; identifier lists greatest text first.
// Internal to the version-6 layout's sources.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core::v6 {

template <typename T> std::optional<foundation::AnyError> writeJSON(const std::filesystem::path& path, const T& value)
{
    auto text = encodeJSON(value);
    if (text.isFailure())
        return foundation::AnyError(text.error());
    return writePackageFile(path, text.value());
}

template <typename T> foundation::Result<T, foundation::AnyError> readJSON(const std::filesystem::path& path)
{
    using Outcome = foundation::Result<T, foundation::AnyError>;
    auto text = readPackageFile(path);
    if (text.isFailure())
        return Outcome::failure(text.error());
    auto value = decodeJSON<T>(text.value());
    if (value.isFailure())
        return Outcome::failure(foundation::AnyError(value.error()));
    return Outcome::success(std::move(value.value()));
}

inline std::vector<foundation::UUID> descending(std::vector<foundation::UUID> identifiers)
{
    std::sort(identifiers.begin(), identifiers.end(),
        [](const foundation::UUID& a, const foundation::UUID& b) { return a.uuidString() > b.uuidString(); });
    return identifiers;
}

} // namespace vitrane::core::v6
