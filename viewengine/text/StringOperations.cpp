#include "viewengine/text/StringOperations.h"

#include <atomic>
#include <cctype>
#include <tuple>

#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/LruCache.h"
#include "viewengine/text/RegexBuilder.h"

namespace vitrane::ui {

namespace {

using Matches = foundation::Result<std::vector<std::string>, StringOperations::Error>;
using Captures = foundation::Result<std::map<std::string, std::string>, StringOperations::Error>;

constexpr std::size_t resultCacheCapacity = 512;
std::atomic<std::size_t> matchCounter{0};

void replaceAll(std::string& text, const std::string& token, const std::string& value)
{
    if (token.empty())
        return;
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, from)) {
        out.append(text, from, at - from).append(value);
        from = at + token.size();
    }
    text = out.append(text, from);
}

std::string failure(UErrorCode status)
{
    return status == U_REGEX_TIME_OUT ? "The pattern took too long to match."
                                      : std::string("The pattern failed to match: ") + u_errorName(status);
}

// The names of the pattern's named groups, in order of their opening parenthesis.
std::vector<std::pair<std::string, std::int32_t>> namedGroups(
    const std::string& pattern, const icu::RegexPattern& compiled)
{
    std::vector<std::pair<std::string, std::int32_t>> names;
    bool inSet = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '[')
            inSet = true;
        else if (c == ']')
            inSet = false;
        else if (!inSet && pattern.compare(i, 3, "(?<") == 0 && i + 3 < pattern.size()
            && std::isalpha(static_cast<unsigned char>(pattern[i + 3]))) {
            const auto end = pattern.find('>', i + 3);
            if (end == std::string::npos)
                break;
            const std::string name = pattern.substr(i + 3, end - i - 3);
            UErrorCode status = U_ZERO_ERROR;
            const auto number
                = compiled.groupNumberFromName(name.c_str(), static_cast<std::int32_t>(name.size()), status);
            if (U_SUCCESS(status))
                names.emplace_back(name, number);
        }
    }
    return names;
}

// Runs the case-sensitive pattern over the text and hands every match on; the error of a pattern
// that does not compile or of a match that runs out of time.
template <typename OnMatch>
std::optional<StringOperations::Error> eachMatch(
    const std::string& pattern, const icu::UnicodeString& text, OnMatch&& onMatch)
{
    const auto compiled = RegexBuilder::compiled(pattern, 0);
    if (compiled.isFailure())
        return compiled.error();
    auto matcher = RegexBuilder::matcher(*compiled.value(), text);
    ++matchCounter;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher && matcher->find(status))
        onMatch(*matcher, status);
    if (U_FAILURE(status) || !matcher)
        return failure(status);
    return std::nullopt;
}

} // namespace

std::string replacingTokenBindings(const std::vector<StringTokenBinding>& bindings, const std::string& text,
    const ViewData& viewData, const ContentProvider& contentProvider, bool plain)
{
    std::string out = text;
    for (const auto& binding : bindings) {
        const std::string value = plain ? plainText(contentProvider, binding.bindingIdentifier, viewData)
                                        : contentProvider.text(binding.bindingIdentifier, viewData, {});
        replaceAll(out, binding.token, value);
    }
    return out;
}

std::size_t StringOperations::matchCount()
{
    return matchCounter.load();
}

foundation::Result<std::vector<std::string>, StringOperations::Error> StringOperations::split(
    const std::string& text, const std::string& regexPattern)
{
    if (regexPattern.empty())
        return Matches::success({});
    const auto unicode = toUnicode(text);
    std::vector<std::string> pieces;
    std::int32_t from = 0;
    const auto error = eachMatch(regexPattern, unicode, [&](icu::RegexMatcher& matcher, UErrorCode& status) {
        const auto start = matcher.start(status);
        if (start > from)
            pieces.push_back(toUtf8(unicode.tempSubStringBetween(from, start)));
        from = matcher.end(status);
    });
    if (error)
        return Matches::failure(*error);
    if (from < unicode.length())
        pieces.push_back(toUtf8(unicode.tempSubStringBetween(from)));
    return Matches::success(std::move(pieces));
}

foundation::Result<std::vector<std::string>, StringOperations::Error> StringOperations::allMatches(
    const std::string& text, const std::string& pattern)
{
    if (pattern.empty())
        return Matches::success({});
    static LruCache<std::tuple<std::string, std::string>, std::vector<std::string>> cache(resultCacheCapacity);
    auto key = std::tuple(text, pattern);
    if (auto found = cache.find(key))
        return Matches::success(std::move(*found));
    std::vector<std::string> found;
    const auto error = eachMatch(pattern, toUnicode(text),
        [&](icu::RegexMatcher& matcher, UErrorCode& status) { found.push_back(toUtf8(matcher.group(status))); });
    if (error)
        return Matches::failure(*error);
    cache.insert(key, found);
    return Matches::success(std::move(found));
}

foundation::Result<std::map<std::string, std::string>, StringOperations::Error> StringOperations::namedCaptures(
    const std::string& text, const std::string& pattern, const std::vector<std::string>& groups,
    bool includeUnmatchedComponents)
{
    if (pattern.empty())
        return Captures::success({});
    static LruCache<std::tuple<std::string, std::string, std::vector<std::string>, bool>,
        std::map<std::string, std::string>>
        cache(resultCacheCapacity);
    auto key = std::tuple(text, pattern, groups, includeUnmatchedComponents);
    if (auto found = cache.find(key))
        return Captures::success(std::move(*found));
    // The first capture of every name, over all matches in order.
    std::map<std::string, std::string> firsts;
    std::optional<std::vector<std::pair<std::string, std::int32_t>>> names;
    const auto error = eachMatch(pattern, toUnicode(text), [&](icu::RegexMatcher& matcher, UErrorCode& status) {
        if (!names)
            names = namedGroups(pattern, matcher.pattern());
        for (const auto& [name, number] : *names)
            if (!firsts.contains(name) && matcher.start(number, status) >= 0)
                firsts[name] = toUtf8(matcher.group(number, status));
    });
    if (error)
        return Captures::failure(*error);
    std::map<std::string, std::string> result;
    std::vector<std::string> stored;
    const auto store = [&](const std::string& name) {
        if (const auto found = firsts.find(name); found != firsts.end() && !result.contains(name)) {
            result[name] = found->second;
            stored.push_back(found->second);
        }
    };
    if (groups.empty())
        for (const auto& [name, _] : names.value_or(std::vector<std::pair<std::string, std::int32_t>>{}))
            store(name);
    else
        for (const auto& name : groups)
            store(name);
    if (includeUnmatchedComponents) {
        std::string rest = text;
        for (const auto& value : stored)
            replaceAll(rest, value, "|");
        int count = 0;
        std::string piece;
        for (std::size_t i = 0; i <= rest.size(); ++i) {
            if (i == rest.size() || rest[i] == '|') {
                if (!piece.empty())
                    result["unmatched" + std::to_string(++count)] = piece;
                piece.clear();
            } else {
                piece += rest[i];
            }
        }
    }
    cache.insert(key, result);
    return Captures::success(std::move(result));
}

} // namespace vitrane::ui
