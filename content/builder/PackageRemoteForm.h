#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

class Package;

// The package's side of the builder server's forms: the form the package sends and the server's
// answers it takes. The builder's editing alone exchanges these; the player only reads packages.

// The form sent to the server (target families filtered), compact; nothing when it cannot be made.
// Changes nothing.
std::optional<std::string> encodeRemoteForm(Package& package, std::int64_t userID);
// Takes the server's form. The whole form is decoded and checked first (version at most 7, the
// package's identifier and type, properties that read): on any failure nothing changes.
std::optional<foundation::AnyError> updateFromRemoteForm(Package& package, std::string_view data);
// The save answer's version becomes the package's contentVersion; cantDecodeServerData otherwise.
std::optional<foundation::AnyError> updateFromSaveResponse(Package& package, std::string_view data);

} // namespace vitrane::core
