#include "foundation/extensions/CharacterSet.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "foundation/extensions/Characters.h"

namespace foundation {

namespace {
bool isNewline(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}
bool isWhitespace(char32_t scalar)
{
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}
} // namespace

CharacterSet CharacterSet::whitespaces()
{
    return CharacterSet(isWhitespace);
}

CharacterSet CharacterSet::newlines()
{
    return CharacterSet(isNewline);
}

CharacterSet CharacterSet::whitespacesAndNewlines()
{
    return CharacterSet([](char32_t scalar) { return isWhitespace(scalar) || isNewline(scalar); });
}

CharacterSet CharacterSet::alphanumerics()
{
    return CharacterSet([](char32_t scalar) {
        return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
    });
}

CharacterSet CharacterSet::decimalDigits()
{
    return CharacterSet(
        [](char32_t scalar) { return u_charType(static_cast<UChar32>(scalar)) == U_DECIMAL_DIGIT_NUMBER; });
}

CharacterSet CharacterSet::characters(std::string_view text)
{
    auto members = scalars(text);
    std::sort(members.begin(), members.end());
    return CharacterSet([members = std::move(members)](
                            char32_t scalar) { return std::binary_search(members.begin(), members.end(), scalar); });
}

} // namespace foundation
