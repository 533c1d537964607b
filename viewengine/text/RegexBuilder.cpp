#include "viewengine/text/RegexBuilder.h"

#include <utility>

#include "viewengine/text/LruCache.h"

namespace vitrane::ui {

icu::UnicodeString toUnicode(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

foundation::Result<std::shared_ptr<const icu::RegexPattern>, std::string> RegexBuilder::compiled(
    const std::string& pattern, std::uint32_t flags)
{
    using Out = foundation::Result<std::shared_ptr<const icu::RegexPattern>, std::string>;
    static LruCache<std::pair<std::string, std::uint32_t>, std::shared_ptr<const icu::RegexPattern>> cache(256);
    auto key = std::pair(pattern, flags);
    if (auto found = cache.find(key))
        return Out::success(std::move(*found));
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::shared_ptr<const icu::RegexPattern> compiledPattern(
        icu::RegexPattern::compile(toUnicode(pattern), flags, where, status));
    if (U_FAILURE(status) || !compiledPattern)
        return Out::failure(std::string("The pattern could not be compiled: ") + u_errorName(status) + " at offset "
            + std::to_string(where.offset));
    cache.insert(key, compiledPattern);
    return Out::success(std::move(compiledPattern));
}

std::unique_ptr<icu::RegexMatcher> RegexBuilder::matcher(
    const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
    if (U_FAILURE(status))
        return nullptr;
    m->setTimeLimit(regexTimeLimit, status);
    return m;
}

} // namespace vitrane::ui
