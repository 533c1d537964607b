#include "foundation/extensions/Characters.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace foundation {

namespace {

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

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

std::string canonicalCharacter(std::string_view character)
{
    if (isASCII(character)) {
        return std::string(character);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(character);
    }
    icu::UnicodeString normalized = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(character.data(), static_cast<int32_t>(character.size()))),
        status);
    if (U_FAILURE(status)) {
        return std::string(character);
    }
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool sameCharacter(std::string_view a, std::string_view b)
{
    return a == b || canonicalCharacter(a) == canonicalCharacter(b);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (isASCII(a) && isASCII(b))
        return false;
    return canonicalCharacter(a) == canonicalCharacter(b);
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    // ASCII characters are single bytes, except a carriage return before a line feed.
    if (isASCII(text) && isASCII(prefix) && prefix.back() != '\r')
        return text.starts_with(prefix);
    const auto textCharacters = characters(text);
    const auto prefixCharacters = characters(prefix);
    if (prefixCharacters.size() > textCharacters.size())
        return false;
    for (std::size_t i = 0; i < prefixCharacters.size(); ++i) {
        if (!sameCharacter(textCharacters[i], prefixCharacters[i]))
            return false;
    }
    return true;
}

std::string lowercased(std::string_view text)
{
    if (isASCII(text)) {
        std::string result(text);
        for (auto& c : result) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

} // namespace foundation
