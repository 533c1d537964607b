#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

class Component;

// The component's side of the builder server's forms: the form the component sends and the
// server's answers it takes. The builder's editing alone exchanges these; the player only reads
// components.

// The form sent to the server, compact; nothing when it cannot be made. Changes nothing.
std::optional<std::string> encodeRemoteForm(const Component& component, std::int64_t userID);
// Takes the server's form. The whole form is decoded and checked first (version at most 6, the
// component's identifier and type, properties and tree that read): on any failure nothing
// changes. ComponentError, or the tree's decoding error.
std::optional<foundation::AnyError> updateFromRemoteForm(Component& component, std::string_view data);
// The save answer's version becomes the component's contentVersion; cantDecodeServerData
// otherwise.
std::optional<foundation::AnyError> updateFromSaveResponse(Component& component, std::string_view data);

} // namespace vitrane::core
