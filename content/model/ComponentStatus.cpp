#include "content/model/ComponentStatus.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vitrane::core {

std::string displayName(ComponentStatus status)
{
    if (status == ComponentStatus::complete)
        return "Submitted";
    const auto raw = foundation::rawValue(status);
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), static_cast<std::int32_t>(raw.size())));
    text.toLower(icu::Locale::getDefault());
    icu::UnicodeString first(text, 0, 1);
    first.toUpper(icu::Locale::getDefault());
    text.replace(0, 1, first);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace vitrane::core
