#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/network/HTTPURLResponse.h"

using namespace foundation::network;

TEST(URL, ParsesAbsoluteURLsIntoOneForm)
{
    using namespace std::literals;
    struct Case {
        std::string_view text;
        const char* absolute;
    };
    const Case cases[] = {
        {"https://example.com/api/v1/x?y=1#f", "https://example.com/api/v1/x?y=1#f"},
        {"http://example.com", "http://example.com/"},
        {"http://h/a b?q=ä", "http://h/a%20b?q=%c3%a4"},
        {"http://h/a%20b", "http://h/a%20b"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"", nullptr},
        {"relative/path", nullptr},
        {"http://h:99999/", nullptr},
        {"http://h/\0x"sv, nullptr},
        // Written by the parser as "file://:/_%20b", which it refuses to read.
        {"file::/_ b", nullptr},
        {"file:///a/b%20c", "file:///a/b%20c"},
    };
    for (const auto& c : cases) {
        const auto url = URL::fromString(c.text);
        if (c.absolute) {
            ASSERT_TRUE(url) << c.text;
            EXPECT_EQ(url->absoluteString(), c.absolute);
        } else {
            EXPECT_FALSE(url) << c.text;
        }
    }
    const auto url = *URL::fromString("https://h/p?x=1#top");
    EXPECT_EQ(url.percentEncodedQuery(), "x=1");
    EXPECT_EQ(url.settingPercentEncodedQuery("x=1&y=a%20b")->absoluteString(), "https://h/p?x=1&y=a%20b#top");
    EXPECT_EQ(url.settingPercentEncodedQuery("")->absoluteString(), "https://h/p#top");
    EXPECT_EQ(url.settingPercentEncodedQuery("a=%7C")->percentEncodedQuery(), "a=%7c");
    // The parser writes no query in a file URL: none is set there.
    EXPECT_FALSE(URL::fromString("file:///a/b")->settingPercentEncodedQuery("x=1"));
    // Text that is not percent-encoded would not read back as the same URL.
    for (const auto query : {"a b"sv, "a#b"sv, "q=\xC3\xA4"sv, "a\r\nb"sv, "a\0b"sv})
        EXPECT_FALSE(url.settingPercentEncodedQuery(query)) << query;
    EXPECT_FALSE(URL::fromString("https://h/p")->percentEncodedQuery());
    // A bare "?" is an empty query, not none.
    for (const auto& [text, absolute] :
        {std::pair{"https://h/p?"sv, "https://h/p?"sv}, {"https://h/p?#top"sv, "https://h/p?#top"sv}}) {
        const auto empty = URL::fromString(text);
        ASSERT_TRUE(empty) << text;
        EXPECT_EQ(empty->absoluteString(), absolute);
        EXPECT_EQ(empty->percentEncodedQuery(), "");
        EXPECT_EQ(URL::fromString(empty->absoluteString()), empty);
    }
}

// What libcurl's URL parser makes of a text, as URL::fromString asks it (without the empty query's
// mark, which none of the texts below has).
std::optional<std::string> parsedByCurl(const std::string& text)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle
        || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE)
            != CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK || !raw)
        return std::nullopt;
    std::string normal(raw);
    curl_free(raw);
    return normal;
}

// Texts without a scheme and plain file URLs are answered without the parser: as the parser answers.
TEST(URL, AnswersWithoutTheParserAsTheParserWould)
{
    for (const std::string text : {"file:///tmp/run-1/home/Documents/BuilderPreviews/C000-4000.qvpkg", "file:///",
             "file:///a/b_c~d-e/f.g.h", "file:///a/./b", "file:///a/../b", "file:///a/.hidden", "file:///a/b/.",
             "file:///a//b", "file:////a", "file:///a b", "file:///a%20b", "file:///a?x=1", "file:///a#f",
             "file://localhost/a", "file://other/a", "file:/a", "file://", "FILE:///a", "File:///a",
             "/api/v1/stores/countries", "relative/path", "host:8080/x", "mailto:someone", ":x", "a:b", "1http://h/p",
             "http//h/p", "x+y.z-w://h/p", "-://h", "h t://x", "?:x"}) {
        const auto url = URL::fromString(text);
        const auto curl = parsedByCurl(text);
        ASSERT_EQ(url.has_value(), curl.has_value()) << text;
        if (url)
            EXPECT_EQ(url->absoluteString(), *curl) << text;
    }
}

TEST(HTTPHeaderParser, KeepsTheFinalResponsesFields)
{
    HTTPHeaderParser parser;
    for (const auto* line : {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "\r\n",
             "HTTP/2 201\r\n", "Content-Type:  application/json \r\n", "Set-Cookie: a=1\r\n", "set-cookie: b=2\r\n",
             "X-Long: part one\r\n", "\t part two\r\n", "No colon here\r\n", "Bad Name: x\r\n", ": empty name\r\n",
             "X-Empty:\r\n", "\r\n"})
        parser.addLine(line);
    ASSERT_EQ(parser.statusCode(), 201);
    const auto response = parser.response(URL::fromString("https://h/x"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 201);
    EXPECT_EQ(response->allHeaderFields(),
        (std::vector<HTTPHeaderField>{{"Content-Type", "application/json"}, {"Set-Cookie", "a=1, b=2"},
            {"X-Long", "part one part two"}, {"X-Empty", ""}}));
    EXPECT_EQ(response->value("content-type"), "application/json");
    EXPECT_FALSE(response->value("Location"));

    HTTPHeaderParser broken;
    broken.addLine("HTTP/1.1 2x0 OK");
    broken.addLine("A: b");
    EXPECT_FALSE(broken.response(std::nullopt));
    HTTPHeaderParser headerOnly;
    headerOnly.addLine("A: b");
    EXPECT_FALSE(headerOnly.response(std::nullopt));
}
