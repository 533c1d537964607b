#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/network/URLRequest.h"

namespace foundation::network::detail {

// Texts in the forms the client's log and debug texts use.

// The texts with the separator between them.
std::string joined(const std::vector<std::string>& texts, std::string_view separator);
// "text" in double quotation marks, with quotation marks, backslashes and line breaks escaped.
std::string quoted(std::string_view text);
// ["a", "b"]
std::string listText(const std::vector<std::string>& items);
// ["Name": "value", ...]; [:] when empty.
std::string dictionaryText(const std::vector<HTTPHeaderField>& fields);
// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string utf8Text(const std::vector<std::uint8_t>& bytes);

} // namespace foundation::network::detail
