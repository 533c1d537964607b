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

    // The URL as logs show it (redactedURLText()).
    std::string redactedString(std::string_view replacement = defaultURLRedaction) const;

    bool operator==(const URL&) const = default;

    // What stands for a hidden part of an address in logs.
    static constexpr std::string_view defaultURLRedaction = "<redacted>";

private:
    explicit URL(std::string text)
        : text_(std::move(text))
    {
    }

    std::string text_;
};

// An address as logs show it: user information ("user:password@") left out, the value of each
// query parameter replaced (its name kept; a parameter without "=" is replaced whole), a
// fragment replaced. Signed addresses carry their signature in the query, sign-on answers their
// ticket. Works on any text, address or not.
std::string redactedURLText(std::string_view text, std::string_view replacement = URL::defaultURLRedaction);

} // namespace foundation::network
