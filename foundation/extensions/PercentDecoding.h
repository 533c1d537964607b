#pragma once

#include <string>
#include <string_view>

#include "foundation/extensions/HexDigits.h"

namespace foundation {

// The text with its percent escapes decoded; an escape that is not two hexadecimal digits stays
// as it is. Callers that turn the result into a path check it afterwards.
inline std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

} // namespace foundation
