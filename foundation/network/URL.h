#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation::network {

// An absolute URL. Texts are parsed and URLs rebuilt by libcurl's URL parser, so every URL
// the client holds is one libcurl sends as it is.
class URL {
public:
    // Absent unless the text is an absolute URL ("scheme://..."). Blanks and bytes outside
    // ASCII are percent-encoded; existing escapes are kept.
    static std::optional<URL> fromString(std::string_view text);

    // The whole URL in the parser's normal form.
    const std::string& absoluteString() const { return text_; }

    // The query without its "?", as it stands in the URL (percent-encoded; "" for a bare "?"); absent when the URL
    // has none.
    std::optional<std::string> percentEncodedQuery() const;
    // A copy whose query is the given percent-encoded text (an empty text removes the query);
    // absent when the text holds a byte that cannot stand in a query as it is (a blank, a
    // control, "#", a byte outside ASCII) or the parser refuses it.
    std::optional<URL> settingPercentEncodedQuery(std::string_view query) const;

    bool operator==(const URL&) const = default;

private:
    explicit URL(std::string text)
        : text_(std::move(text))
    {
    }

    std::string text_;
};

} // namespace foundation::network
