#pragma once

#include <string>
#include <string_view>

namespace tamselkit::detail {

// The last path component of a URI reference (RFC 3986), percent escapes
// decoded; "" when the text is no URI reference (a blank, a stray "%", ...).
std::string lastPathComponent(std::string_view uriReference);

} // namespace tamselkit::detail
