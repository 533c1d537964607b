#include <gtest/gtest.h>

#include <map>

#include <boost/json/parse.hpp>

#include "foundation/network/LogSettings.h"
#include "foundation/network/ResponseDecoding.h"

using namespace foundation;
using namespace foundation::network;

namespace {

struct Item {
    std::string name;
    bool operator==(const Item&) const = default;
    static const coding::RecordCoding<Item>& coding()
    {
        static const coding::RecordCoding<Item> table(coding::required("name", &Item::name));
        return table;
    }
};

// Reads from an empty object.
struct Empty {
    std::optional<int> count;
    bool operator==(const Empty&) const = default;
    static const coding::RecordCoding<Empty>& coding()
    {
        static const coding::RecordCoding<Empty> table(coding::optional("count", &Empty::count));
        return table;
    }
};

Response response(std::string_view body, int statusCode = 200)
{
    return Response(statusCode, std::vector<std::uint8_t>(body.begin(), body.end()));
}

template <typename T>
Result<T, TolvarNetworkError> mapped(
    std::string_view body, std::optional<std::string> keyPath, bool requiringData, int statusCode = 200)
{
    return response(body, statusCode).map<T>(keyPath, coding::DecodeOptions{}, requiringData);
}

} // namespace

TEST(Response, JSONObjectAcceptsFragmentsAndEmptyBodies)
{
    EXPECT_EQ(response("42").jsonObject(true).value(), boost::json::value(42));
    EXPECT_EQ(response(R"({"a":[1]})").jsonObject(true).value(), boost::json::parse(R"({"a":[1]})"));
    EXPECT_TRUE(response("").jsonObject(false).value().is_null());
    EXPECT_EQ(response("").jsonObject(true).error(), TolvarNetworkError::jsonMapping(response("")));
    EXPECT_EQ(response("<html>").jsonObject(false).error().kind(), TolvarNetworkError::Kind::jsonMapping);
}

TEST(Response, MapsTheBodyOrAValueAtAKeyPath)
{
    const std::string body
        = R"({"data":{"count":7,"item":{"name":"x"},"items":[{"name":"y"}],"none":null},"name":"top"})";

    // A bare value comes through the "value" wrapper.
    EXPECT_EQ(mapped<int>(body, "data.count", true).value(), 7);
    EXPECT_EQ(mapped<std::string>(body, "name", true).value(), "top");
    EXPECT_EQ(mapped<Item>(body, "data.item", true).value().name, "x");
    EXPECT_EQ(mapped<std::vector<Item>>(body, "data.items", true).value().at(0).name, "y");
    EXPECT_EQ(mapped<Item>(body, std::nullopt, true).value().name, "top");

    // Missing or null at the key path: the whole body unless data is required.
    for (const auto* path : {"data.none", "data.missing", "data.count.deeper", "nothing"}) {
        EXPECT_EQ(mapped<Item>(body, path, false).value().name, "top") << path;
        const auto failed = mapped<Item>(body, path, true);
        ASSERT_TRUE(failed.isFailure()) << path;
        EXPECT_EQ(failed.error().kind(), TolvarNetworkError::Kind::jsonSerializationNoDataAtKeyPath);
        EXPECT_EQ(failed.error().text(), path);
    }
    // A key path into a list has no dictionary to look in.
    EXPECT_EQ(mapped<int>("[1]", "a", true).error().kind(), TolvarNetworkError::Kind::jsonSerializationNoDataAtKeyPath);

    // A value of the wrong type is a decoding failure carrying the response.
    const auto wrong = mapped<int>(body, "name", true, 201);
    ASSERT_TRUE(wrong.isFailure());
    EXPECT_EQ(wrong.error().kind(), TolvarNetworkError::Kind::objectMapping);
    EXPECT_EQ(wrong.error().response()->statusCode(), 201);
    EXPECT_TRUE(wrong.error().underlyingError()->is<coding::CodingError>());
    EXPECT_EQ(mapped<Item>("not json", "a", false).error().kind(), TolvarNetworkError::Kind::jsonMapping);
    EXPECT_EQ(mapped<Item>("not json", std::nullopt, false).error().kind(), TolvarNetworkError::Kind::objectMapping);
}

TEST(Response, EmptyBodiesDecodeAsAnEmptyObjectOrListOnlyWhenDataIsOptional)
{
    EXPECT_FALSE(mapped<Empty>("", std::nullopt, false).value().count);
    using Lists = std::vector<std::map<std::string, int>>;
    EXPECT_EQ(mapped<Lists>("", std::nullopt, false).value(), Lists(1));
    EXPECT_EQ(mapped<Empty>("", "a.b", false).value().count, std::nullopt);
    EXPECT_EQ(mapped<Item>("", std::nullopt, false).error().kind(), TolvarNetworkError::Kind::objectMapping);
    // A 204 without a body, decoded the way the manager decodes (data required).
    const auto noContent = mapped<Empty>("", std::nullopt, true, 204);
    ASSERT_TRUE(noContent.isFailure());
    EXPECT_EQ(noContent.error().kind(), TolvarNetworkError::Kind::objectMapping);
    EXPECT_EQ(noContent.error().response()->statusCode(), 204);
}

TEST(Response, StatusFilters)
{
    struct Case {
        int status;
        bool successful;
        bool successfulOrRedirect;
    };
    for (const auto& c : {Case{199, false, false}, Case{200, true, true}, Case{299, true, true}, Case{300, false, true},
             Case{399, false, true}, Case{400, false, false}}) {
        const auto r = response("x", c.status);
        EXPECT_EQ(r.filterSuccessfulStatusCodes().isSuccess(), c.successful) << c.status;
        EXPECT_EQ(r.filterSuccessfulStatusAndRedirectCodes().isSuccess(), c.successfulOrRedirect) << c.status;
    }
    const auto notFound = response("x", 404);
    EXPECT_TRUE(notFound.filter(404).isSuccess());
    EXPECT_TRUE(notFound.filter({401, 404}).isSuccess());
    EXPECT_TRUE(notFound.filter(400, 404).isSuccess());
    const auto refused = notFound.filter(405, 499);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().kind(), TolvarNetworkError::Kind::statusCode);
    EXPECT_EQ(refused.error().response(), notFound);
}

TEST(Response, EqualityAndTexts)
{
    URLRequest sent(*URL::fromString("https://h/p"));
    sent.setHTTPMethod("POST");
    sent.setValue("Bearer secret", "authorization");
    sent.setValue("1", "X-A");
    sent.setHTTPBody(std::vector<std::uint8_t>{'{', '"', 't', 'o', 'k', 'e', 'n', '"', ':', '"', 's', '"', '}'});
    const HTTPURLResponse answer(URL::fromString("https://h/p"), 200, {{"Set-Cookie", "id=1"}, {"Etag", "e"}});
    const Response full(200, {'o', 'k'}, sent, answer, Metrics(TransactionMetrics{}, 1.5));

    EXPECT_EQ(full, Response(200, {'o', 'k'}));
    EXPECT_NE(full, Response(201, {'o', 'k'}));
    EXPECT_NE(full, Response(200, {'o'}));
    EXPECT_NE(full, Response(200, {'o', 'k'}, URLRequest(*URL::fromString("https://h/other"))));
    EXPECT_EQ(full.summary(), "Status Code: 200, Data Length: 2");
    EXPECT_EQ(full.allHeaderFields()->at(1).value, "e");
    EXPECT_FALSE(Response(200, {}).allHeaderFields());

    EXPECT_EQ(full.debugDescription(),
        "[Request]: POST https://h/p\n[Request Headers]: [\"authorization\": \"\", \"X-A\": \"1\"]\n"
        "[Request Body]: \n{\"token\":\"\"}\n[Response]: \n[Status Code]: 200\n[Headers]:\n"
        "[\"Set-Cookie\": \"\", \"Etag\": \"e\"]\n[METRICS]\n[Total TimeInterval] :: 1.5000");
    EXPECT_EQ(Response(200, {}).debugDescription(),
        "[Request]: nil\n[Request Headers]: [\"\": \"\"]\n[Request Body]: \nNone\n[Response]: \nnil");
}
