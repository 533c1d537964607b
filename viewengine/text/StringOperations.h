#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"
#include "viewengine/properties/StringTokenBinding.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The text with every binding's token replaced by its bound content, in list order (a later
// binding sees the earlier replacements). `plainText` reads the content without markup.
std::string replacingTokenBindings(const std::vector<StringTokenBinding>& bindings, const std::string& text,
    const ViewData& viewData, const ContentProvider& contentProvider, bool plainText = true);

// The regular-expression operations of the text generator, on case-sensitive ICU patterns. Patterns
// come from packages: a pattern that does not compile, or a match that runs out of time, is an
// error, and nothing is cached for it. Results are cached per input, least recently used first out.
struct StringOperations {
    using Error = std::string;

    // The pieces between matches, empty pieces left out.
    static foundation::Result<std::vector<std::string>, Error> split(
        const std::string& text, const std::string& regexPattern);
    // Every match, left to right.
    static foundation::Result<std::vector<std::string>, Error> allMatches(
        const std::string& text, const std::string& pattern);
    // The first capture of each named group (of `groups`, or of all when empty); with
    // `includeUnmatchedComponents` also the pieces between them as "unmatched1", "unmatched2"...
    static foundation::Result<std::map<std::string, std::string>, Error> namedCaptures(const std::string& text,
        const std::string& pattern, const std::vector<std::string>& groups, bool includeUnmatchedComponents);

    // How many times a pattern was matched against a text (not answered from the caches); for tests.
    static std::size_t matchCount();
};

} // namespace vitrane::ui
