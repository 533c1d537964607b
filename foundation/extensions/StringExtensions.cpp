#include "foundation/extensions/StringExtensions.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "foundation/extensions/Characters.h"
#include "platform/dispatch/DispatchData.h"

namespace foundation {

namespace {

// Calls visit(scalar, first byte, end byte) for each scalar; bytes of invalid UTF-8 read
// as U+FFFD but are kept as they are by the callers.
template <typename Visit> void forEachScalar(std::string_view text, Visit visit)
{
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const auto begin = i;
        UChar32 scalar;
        U8_NEXT(text.data(), i, length, scalar);
        visit(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar), static_cast<std::size_t>(begin),
            static_cast<std::size_t>(i));
    }
}

} // namespace

Result<RGBAComponents, ColorError> rgbaComponents(std::string_view text)
{
    using Outcome = Result<RGBAComponents, ColorError>;
    // The first character must be "#" itself: "#" followed by a combining mark is another character.
    auto digits = characters(text);
    if (digits.empty() || digits.front() != "#")
        return Outcome::failure(ColorError::invalidHexString(std::string(text)));
    digits.erase(digits.begin());
    std::string expanded;
    switch (digits.size()) {
    case 3:
    case 4:
        for (const auto digit : digits)
            expanded.append(digit).append(digit);
        if (digits.size() == 3)
            expanded.append("ff");
        break;
    case 6:
        expanded.assign(text.substr(1)).append("ff");
        break;
    case 8:
        expanded.assign(text.substr(1));
        break;
    default:
        return Outcome::failure(ColorError::invalidHexString(std::string(text)));
    }
    // strtoll stops at the first character that is no hex digit and keeps what it read.
    const std::string number = "0x" + expanded;
    const auto value = static_cast<std::uint64_t>(std::strtoll(number.c_str(), nullptr, 0));
    const auto component = [&](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    return Outcome::success({component(24), component(16), component(8), component(0)});
}

std::vector<std::string> lines(std::string_view text)
{
    const auto newline = CharacterSet::newlines();
    std::vector<std::string> result;
    std::size_t start = 0;
    forEachScalar(text, [&](char32_t scalar, std::size_t begin, std::size_t end) {
        if (newline.contains(scalar)) {
            result.emplace_back(text.substr(start, begin - start));
            start = end;
        }
    });
    result.emplace_back(text.substr(start));
    return result;
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    if (text.empty())
        return result;
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator)
        return result;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return result;
    }
    iterator->setText(utext, status);
    auto start = iterator->first();
    for (auto end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        if (iterator->getRuleStatus() != UBRK_WORD_NONE)
            result.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    utext_close(utext);
    return result;
}

std::string droppingHexPrefix(std::string_view text)
{
    return std::string(text.starts_with("0x") ? text.substr(2) : text);
}

std::string removingPrefix(std::string_view text, std::string_view prefix)
{
    // Character by character, canonically: "e" is no prefix of "e" + combining
    // accent, and a precomposed "é" is a prefix of its decomposed form.
    const auto textCharacters = characters(text);
    const auto prefixCharacters = characters(prefix);
    if (prefixCharacters.size() > textCharacters.size())
        return std::string(text);
    std::size_t end = 0;
    for (std::size_t i = 0; i < prefixCharacters.size(); ++i) {
        if (!sameCharacter(textCharacters[i], prefixCharacters[i]))
            return std::string(text);
        end = static_cast<std::size_t>(textCharacters[i].data() + textCharacters[i].size() - text.data());
    }
    return std::string(text.substr(end));
}

std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement)
{
    if (target.empty())
        return std::string(text);
    std::string result;
    std::size_t start = 0;
    for (auto found = text.find(target); found != std::string_view::npos; found = text.find(target, start)) {
        result.append(text, start, found - start);
        result.append(replacement);
        start = found + target.size();
    }
    result.append(text, start, std::string_view::npos);
    return result;
}

std::string trimmed(std::string_view text, const CharacterSet& set)
{
    // The kept part runs from the first scalar outside the set to the end of the last one.
    std::size_t first = std::string_view::npos, last = 0;
    forEachScalar(text, [&](char32_t scalar, std::size_t begin, std::size_t end) {
        if (set.contains(scalar))
            return;
        if (first == std::string_view::npos)
            first = begin;
        last = end;
    });
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, last - first));
}

std::size_t occurrences(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return 0;
    std::size_t count = 0;
    for (auto found = text.find(needle); found != std::string_view::npos;
         found = text.find(needle, found + needle.size()))
        ++count;
    return count;
}

std::size_t trimLeading(std::string& text, const std::function<bool(std::string_view)>& predicate)
{
    const auto all = characters(text);
    std::size_t removed = 0, bytes = 0;
    while (removed < all.size() && predicate(all[removed]))
        bytes += all[removed++].size();
    text.erase(0, bytes);
    return removed;
}

std::size_t trimTrailing(std::string& text, const std::function<bool(std::string_view)>& predicate)
{
    const auto all = characters(text);
    std::size_t removed = 0, bytes = 0;
    while (removed < all.size() && predicate(all[all.size() - 1 - removed]))
        bytes += all[all.size() - 1 - removed++].size();
    text.erase(text.size() - bytes);
    return removed;
}

std::string keepingCharacters(std::string_view text, const std::function<bool(std::string_view)>& predicate)
{
    std::string result;
    for (const auto character : characters(text)) {
        if (predicate(character))
            result.append(character);
    }
    return result;
}

bool containsOnlyCharacters(std::string_view text, std::string_view lower, std::string_view upper)
{
    // Characters compare in their canonical form; UTF-8 byte order is scalar order.
    const std::string low = canonicalCharacter(lower);
    const std::string high = canonicalCharacter(upper);
    for (const auto character : characters(text)) {
        const std::string canonical = canonicalCharacter(character);
        if (canonical < low || canonical > high)
            return false;
    }
    return true;
}

std::vector<std::string> characterSlice(std::string_view text)
{
    std::vector<std::string> result;
    for (const auto character : characters(text))
        result.emplace_back(character);
    return result;
}

platform::DispatchData dispatchData(std::string_view text)
{
    return platform::DispatchData(text);
}

std::string asciiString(const platform::DispatchData& data)
{
    std::string result;
    data.enumerateRegions([&](platform::DispatchData::Range, std::span<const std::uint8_t> bytes) {
        bool ascii = true;
        for (const auto byte : bytes)
            ascii = ascii && byte < 0x80;
        if (ascii)
            result.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return false;
    });
    return result;
}

} // namespace foundation
