#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

class Page;

// The page's side of the builder server's forms: the form the page sends and the server's answers
// it takes. The builder's editing alone exchanges these; the player only reads pages.

// The form sent to the server, compact; nothing when it cannot be made. Changes nothing.
std::optional<std::string> encodeRemoteForm(const Page& page, std::int64_t userID);
// Takes the server's form. The whole form is decoded and checked first (version at most 7, the
// page's identifier and type, properties that read): on any failure nothing changes. A new layout
// replaces the stored tree bytes and drops the decoded tree.
std::optional<foundation::AnyError> updateFromRemoteForm(Page& page, std::string_view data);
// The save answer's version becomes the page's contentVersion; cantDecodeServerData otherwise.
std::optional<foundation::AnyError> updateFromSaveResponse(Page& page, std::string_view data);

} // namespace vitrane::core
