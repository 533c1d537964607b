#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// What a text-generator node does with its text.
enum class TextGeneratorOperation { none, split, regexMatch };
constexpr auto rawValues(TextGeneratorOperation)
{
    using O = TextGeneratorOperation;
    return foundation::rawValueTable<O>({{O::none, "None"}, {O::split, "Split"}, {O::regexMatch, "Regex Match"}});
}

// Where a split cuts: at the separator text or at the matches of the expression.
enum class TextGeneratorSplitType { character, regex };
constexpr auto rawValues(TextGeneratorSplitType)
{
    using S = TextGeneratorSplitType;
    return foundation::rawValueTable<S>({{S::character, "Character"}, {S::regex, "Regex"}});
}

// What a match publishes: every match, or the named groups.
enum class TextGeneratorRegexMatchType { allMatches, namedGroups };
constexpr auto rawValues(TextGeneratorRegexMatchType)
{
    using M = TextGeneratorRegexMatchType;
    return foundation::rawValueTable<M>({{M::allMatches, "All"}, {M::namedGroups, "Groups"}});
}

// How a text-generator node cuts its text apart and under which name it publishes the pieces.
struct TextGeneratorConfiguration {
    TextGeneratorOperation operation = TextGeneratorOperation::none;
    TextGeneratorSplitType splitType = TextGeneratorSplitType::character;
    std::string separator;
    TextGeneratorRegexMatchType regexMatchType = TextGeneratorRegexMatchType::allMatches;
    std::string regex;
    bool includeUnmatchedComponents = false;
    // Empty: the node's state-property key.
    std::string publishedPropertyName;
    // Empty: every named group that captured text.
    std::vector<std::string> publishedGroups;
    bool refreshViewsOnValueChange = true;

    static const TextGeneratorConfiguration& defaultValue();

    bool operator==(const TextGeneratorConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; a field is written only when it differs from the default.
    static const foundation::coding::RecordCoding<TextGeneratorConfiguration>& coding();
};

} // namespace vitrane::ui
