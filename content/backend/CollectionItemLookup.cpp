#include "content/backend/CollectionItemLookup.h"

#include <charconv>
#include <mutex>
#include <unordered_map>

#include "viewengine/text/RegexBuilder.h"

namespace vitrane::core {

namespace {

constexpr const char* itemPattern = R"((?<collectionId>.*?)\.collectionItem(?<index>\d+)\.(?<title>.*?$))";

struct ItemCache {
    std::mutex mutex;
    std::unordered_map<std::string, CollectionItemReference> references;
};

ItemCache& itemCache()
{
    static ItemCache cache;
    return cache;
}

std::string cacheKey(std::string_view identifier, const std::string& collectionIdentifier)
{
    std::string key(identifier);
    key += '-';
    key += collectionIdentifier;
    return key;
}

std::optional<std::string> namedGroup(icu::RegexMatcher& matcher, const icu::RegexPattern& pattern, const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto number = pattern.groupNumberFromName(name, -1, status);
    if (U_FAILURE(status))
        return std::nullopt;
    auto text = matcher.group(number, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return ui::toUtf8(text);
}

std::optional<CollectionItemReference> match(std::string_view identifier, const std::string& collectionIdentifier)
{
    const auto pattern = ui::RegexBuilder::compiled(itemPattern, 0);
    if (!pattern.isSuccess())
        return std::nullopt;
    const auto& compiled = *pattern.value();
    const auto text = ui::toUnicode(std::string(identifier));
    const auto matcher = ui::RegexBuilder::matcher(compiled, text);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The whole identifier must match; a match cut short by the time limit is no match.
    if (!matcher->matches(status) || U_FAILURE(status))
        return std::nullopt;
    const auto collection = namedGroup(*matcher, compiled, "collectionId");
    const auto digits = namedGroup(*matcher, compiled, "index");
    auto title = namedGroup(*matcher, compiled, "title");
    if (!collection || !digits || !title || *collection != collectionIdentifier)
        return std::nullopt;
    // Only ASCII digits make a number (the pattern's \d also takes other scripts' digits), and
    // one past 64 bits is no number.
    std::int64_t number = 0;
    const auto* end = digits->data() + digits->size();
    const auto [stop, error] = std::from_chars(digits->data(), end, number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return CollectionItemReference{number - 1, std::move(*title)};
}

} // namespace

std::optional<CollectionItemReference> collectionItemValue(
    std::string_view identifier, const EnvironmentContentEntry& entry)
{
    const auto collectionIdentifier = entry.identifier();
    const auto key = cacheKey(identifier, collectionIdentifier);
    auto& cache = itemCache();
    {
        std::lock_guard lock(cache.mutex);
        if (const auto found = cache.references.find(key); found != cache.references.end())
            return found->second;
    }
    auto reference = match(identifier, collectionIdentifier);
    if (reference) {
        std::lock_guard lock(cache.mutex);
        cache.references.try_emplace(key, *reference);
    }
    return reference;
}

std::optional<CollectionItemReference> cachedCollectionItemValue(
    std::string_view identifier, const EnvironmentContentEntry& entry)
{
    auto& cache = itemCache();
    std::lock_guard lock(cache.mutex);
    if (const auto found = cache.references.find(cacheKey(identifier, entry.identifier()));
        found != cache.references.end())
        return found->second;
    return std::nullopt;
}

} // namespace vitrane::core
