#include <gtest/gtest.h>

#include <cmath>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "foundation/network/ParameterEncoding.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/URLRequest.h"

using namespace foundation::network;

namespace {

using Array = URLParameterEncoder::ArrayEncoding;
using Bool = URLParameterEncoder::BoolEncoding;
using Destination = URLParameterEncoder::EncoderDestination;

URLRequest request(std::string_view url, std::optional<std::string> method = "GET")
{
    URLRequest made(*URL::fromString(url));
    made.setHTTPMethod(std::move(method));
    return made;
}

Parameters parameters(std::string_view json)
{
    return boost::json::parse(json).as_object();
}

std::string bodyText(const URLRequest& request)
{
    return request.httpBody() ? std::string(request.httpBody()->begin(), request.httpBody()->end()) : "<none>";
}

} // namespace

TEST(URLParameterEncoder, QueryText)
{
    struct Case {
        const char* parameters;
        Array arrays;
        Bool bools;
        const char* query;
    };
    const Case cases[] = {
        {R"({"b":1,"a":2})", Array::brackets, Bool::numeric, "a=2&b=1"},
        {R"({"ids":[1,2]})", Array::brackets, Bool::numeric, "ids%5B%5D=1&ids%5B%5D=2"},
        {R"({"ids":[1,2]})", Array::noBrackets, Bool::numeric, "ids=1&ids=2"},
        {R"({"flag":true,"off":false})", Array::brackets, Bool::numeric, "flag=1&off=0"},
        {R"({"flag":true,"off":false})", Array::brackets, Bool::literal, "flag=true&off=false"},
        {R"({"v":"a b&c","p":"/x?y=z#"})", Array::brackets, Bool::numeric, "p=/x?y%3Dz%23&v=a%20b%26c"},
        {R"({"s":":#[]@!$&'()*+,;=-._~"})", Array::brackets, Bool::numeric,
            "s=%3A%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D-._~"},
        {R"({"user":{"name":"ä","tags":["x"]}})", Array::brackets, Bool::numeric,
            "user%5Bname%5D=%C3%A4&user%5Btags%5D%5B%5D=x"},
        {R"({"n":3.5,"w":42.0,"big":18446744073709551615,"neg":-7,"z":null})", Array::brackets, Bool::numeric,
            "big=18446744073709551615&n=3.5&neg=-7&w=42&z=null"},
        {R"({"empty":[],"nothing":{}})", Array::brackets, Bool::numeric, ""},
        {R"({"m":[[1],{"k":true}]})", Array::noBrackets, Bool::literal, "m=1&m%5Bk%5D=true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            URLParameterEncoder(c.arrays, c.bools, Destination::queryString).query(parameters(c.parameters)), c.query)
            << c.parameters;
}

TEST(URLParameterEncoder, DestinationFollowsTheMethod)
{
    const URLParameterEncoder methodDependent(Array::brackets, Bool::numeric, Destination::methodDependent);
    const auto some = parameters(R"({"a":1})");

    auto get = request("https://h/p?x=1");
    EXPECT_FALSE(methodDependent.encode(get, some));
    EXPECT_EQ(get.url()->absoluteString(), "https://h/p?x=1&a=1");
    EXPECT_FALSE(get.httpBody());

    auto post = request("https://h/p", "POST");
    EXPECT_FALSE(methodDependent.encode(post, some));
    EXPECT_EQ(bodyText(post), "a=1");
    EXPECT_EQ(post.value("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(post.url()->absoluteString(), "https://h/p");

    // A method this client does not know, or none at all, always uses the query.
    for (std::optional<std::string> method : {std::optional<std::string>("get"), std::optional<std::string>()}) {
        auto unknown = request("https://h/p", method);
        EXPECT_FALSE(URLParameterEncoder(Array::brackets, Bool::numeric, Destination::httpBody).encode(unknown, some));
        EXPECT_EQ(unknown.url()->absoluteString(), "https://h/p?a=1");
    }

    // An existing content type stays; a body already there refuses the form.
    auto typed = request("https://h/p", "PUT");
    typed.setValue("text/plain", "content-type");
    EXPECT_FALSE(URLParameterEncoder(Array::brackets, Bool::numeric, Destination::httpBody).encode(typed, some));
    EXPECT_EQ(typed.allHTTPHeaderFields(), (std::vector<HTTPHeaderField>{{"content-type", "text/plain"}}));
    EXPECT_EQ(URLParameterEncoder(Array::brackets, Bool::numeric, Destination::httpBody).encode(typed, some),
        TolvarNetworkError::encodingDestinationConflict());

    // Parameters that make no pair leave "&" after an existing query, and no query otherwise.
    const auto noPairs = parameters(R"({"e":[]})");
    auto withQuery = request("https://h/p?x=1");
    EXPECT_FALSE(methodDependent.encode(withQuery, noPairs));
    EXPECT_EQ(withQuery.url()->absoluteString(), "https://h/p?x=1&");
    auto withoutQuery = request("https://h/p");
    EXPECT_FALSE(methodDependent.encode(withoutQuery, noPairs));
    EXPECT_EQ(withoutQuery.url()->absoluteString(), "https://h/p");

    URLRequest noURL;
    EXPECT_EQ(methodDependent.encode(noURL, some), TolvarNetworkError::missingURL());
    auto untouched = request("https://h/p", "POST");
    EXPECT_FALSE(methodDependent.encode(untouched, Parameters()));
    EXPECT_FALSE(untouched.httpBody());
}

TEST(JSONParameterEncoder, PrettyBodyAndContentType)
{
    auto made = request("https://h/p", "POST");
    EXPECT_FALSE(JSONParameterEncoder().encode(made, parameters(R"({"a":[1,true]})")));
    EXPECT_EQ(bodyText(made), "{\n  \"a\" : [\n    1,\n    true\n  ]\n}");
    EXPECT_EQ(made.value("Content-Type"), "application/json");

    auto typed = request("https://h/p", "POST");
    typed.setValue("application/vnd.x+json", "Content-Type");
    EXPECT_FALSE(JSONParameterEncoder().encode(typed, parameters("{}")));
    EXPECT_EQ(typed.value("Content-Type"), "application/vnd.x+json");

    boost::json::object notANumber{{"n", std::nan("")}};
    EXPECT_EQ(JSONParameterEncoder().encode(typed, notANumber), TolvarNetworkError::encodingFailed());
}

TEST(ParameterEncoding, UsesTheDictionariesItNeeds)
{
    const auto body = parameters(R"({"b":1})");
    const auto url = parameters(R"({"q":"x"})");
    const auto urlAndJson = ParameterEncoding::urlAndJsonEncoding(Array::brackets, Bool::numeric);

    auto both = request("https://h/p", "POST");
    EXPECT_FALSE(urlAndJson.encode(both, body, url));
    EXPECT_EQ(both.url()->absoluteString(), "https://h/p?q=x");
    EXPECT_EQ(bodyText(both), "{\n  \"b\" : 1\n}");

    auto missingOne = request("https://h/p", "POST");
    EXPECT_FALSE(urlAndJson.encode(missingOne, body, std::nullopt));
    EXPECT_EQ(missingOne, request("https://h/p", "POST"));

    auto urlOnly = request("https://h/p", "POST");
    EXPECT_FALSE(ParameterEncoding::urlEncoding(Array::brackets, Bool::numeric).encode(urlOnly, body, url));
    EXPECT_EQ(urlOnly.url()->absoluteString(), "https://h/p?q=x");
    EXPECT_FALSE(urlOnly.httpBody());

    auto jsonOnly = request("https://h/p", "POST");
    EXPECT_FALSE(ParameterEncoding::jsonEncoding().encode(jsonOnly, body, url));
    EXPECT_EQ(jsonOnly.url()->absoluteString(), "https://h/p");

    EXPECT_EQ(ParameterEncoding::urlEncoding(Array::brackets, Bool::numeric),
        ParameterEncoding::urlEncoding(Array::brackets, Bool::numeric));
    EXPECT_NE(ParameterEncoding::urlEncoding(Array::brackets, Bool::numeric),
        ParameterEncoding::urlEncoding(Array::brackets, Bool::literal));
    EXPECT_NE(urlAndJson, ParameterEncoding::urlEncoding(Array::brackets, Bool::numeric));
    EXPECT_EQ(ParameterEncoding::jsonEncoding().description(), "jsonEncoding");
}
