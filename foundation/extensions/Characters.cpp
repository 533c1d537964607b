#include "foundation/extensions/Characters.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace foundation {

namespace {

// Making a break iterator loads rules; each thread keeps one.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace

std::vector<std::size_t> characterBoundaries(std::string_view text)
{
    std::vector<std::size_t> boundaries;
    if (text.empty()) {
        boundaries.push_back(0);
        return boundaries;
    }
    auto* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (!iterator || U_FAILURE(status)) {
        utext_close(utext);
        // Without ICU's rules, every scalar stands alone.
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(text.size());) {
            boundaries.push_back(static_cast<std::size_t>(i));
            UChar32 scalar;
            U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), scalar);
        }
        boundaries.push_back(text.size());
        return boundaries;
    }
    iterator->setText(utext, status);
    for (auto position = iterator->first(); position != icu::BreakIterator::DONE; position = iterator->next())
        boundaries.push_back(static_cast<std::size_t>(position));
    utext_close(utext);
    return boundaries;
}

std::vector<std::string_view> characters(std::string_view text)
{
    const auto boundaries = characterBoundaries(text);
    std::vector<std::string_view> result;
    result.reserve(boundaries.size());
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i)
        result.push_back(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    return result;
}

std::u32string scalars(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 scalar;
        U8_NEXT(text.data(), i, length, scalar);
        result.push_back(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return result;
}

void appendUTF8(std::string& out, char32_t scalar)
{
    char buffer[4];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, 4, static_cast<UChar32>(scalar), error);
    if (error) {
        out.append("\xEF\xBF\xBD");
        return;
    }
    out.append(buffer, static_cast<std::size_t>(length));
}

} // namespace foundation
