#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "foundation/coding/Coding.h"
#include "foundation/network/AnyEncodableCoding.h"
#include "foundation/network/CancellableWrapper.h"
#include "foundation/network/Endpoint.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/Requestable.h"
#include "foundation/network/TolvarNetworkError.h"

using namespace foundation;
using namespace foundation::network;

namespace {

struct Greeting {
    std::string text;
    static const coding::RecordCoding<Greeting>& coding()
    {
        static const coding::RecordCoding<Greeting> table(coding::required("text", &Greeting::text));
        return table;
    }
};

RequestableType description(std::string baseURL, std::string path, RequestTask task = RequestTask::requestPlain(),
    std::optional<std::vector<HTTPHeader>> headers = std::nullopt, HTTPMethod method = HTTPMethod::GET)
{
    return RequestableType(std::move(baseURL), std::move(path), method, std::move(task),
        URLRequest::CachePolicy::reloadIgnoringLocalCacheData, std::move(headers), RequestMode::noAuth);
}

URLRequest built(const Requestable& requestable)
{
    auto request = Endpoint(requestable).urlRequest();
    EXPECT_TRUE(request.isSuccess()) << (request.isFailure() ? request.error().description() : "");
    return request.isSuccess() ? request.value() : URLRequest();
}

std::string bodyText(const URLRequest& request)
{
    return request.httpBody() ? std::string(request.httpBody()->begin(), request.httpBody()->end()) : "<none>";
}

std::vector<std::string> names(const std::vector<HTTPHeader>& headers)
{
    std::vector<std::string> result;
    for (const auto& header : headers)
        result.push_back(header.name() + "=" + header.value());
    return result;
}

} // namespace

TEST(HTTPHeader, NamesValuesAndMethods)
{
    EXPECT_EQ(HTTPHeader::accept({"application/json", "text/plain"}).value(), "application/json, text/plain");
    EXPECT_EQ(HTTPHeader::accept({}).value(), "");
    EXPECT_EQ(HTTPHeader::authorization("token abc").name(), "Authorization");
    EXPECT_EQ(HTTPHeader::authorization("token abc").value(), "token abc");
    EXPECT_EQ(HTTPHeader::contentDisposition("inline").name(), "Content-Disposition");
    EXPECT_EQ(HTTPHeader::custom("X-Vastel-Txn-ID", "42").name(), "X-Vastel-Txn-ID");
    EXPECT_EQ(names(HTTPHeader::defaultHeaders()),
        (std::vector<std::string>{"Accept=application/json", "Content-Type=application/json"}));
    EXPECT_EQ(names(HTTPHeader::customHeaders({{"A", "1"}, {"B", "2"}})), (std::vector<std::string>{"A=1", "B=2"}));

    EXPECT_EQ(httpMethod("GET"), HTTPMethod::GET);
    EXPECT_FALSE(httpMethod("get"));
    EXPECT_FALSE(httpMethod("Get"));
    EXPECT_EQ(methodName(HTTPMethod::OPTIONS), "OPTIONS");
}

TEST(Requestable, AddingHeadersReplacesByExactNameAndAppends)
{
    const auto withHeaders = description("https://h", "/p", RequestTask::requestPlain(),
        std::vector{HTTPHeader::accept({"a/b"}), HTTPHeader::authorization("old"), HTTPHeader::contentType("c/d")});
    EXPECT_EQ(names(*withHeaders.addingHeaders({HTTPHeader::authorization("new")}).headerFields()),
        (std::vector<std::string>{"Accept=a/b", "Content-Type=c/d", "Authorization=new"}));

    // Without headers the defaults come first; a later content type replaces the default one.
    const auto bare = description("https://h", "/p");
    EXPECT_EQ(names(*bare.addingHeaders({HTTPHeader::custom("X", "1")}).headerFields()),
        (std::vector<std::string>{"Accept=application/json", "Content-Type=application/json", "X=1"}));
    EXPECT_EQ(names(*bare.addingHeaders({HTTPHeader::contentType("text/plain")}).headerFields()),
        (std::vector<std::string>{"Accept=application/json", "Content-Type=text/plain"}));
    // Names merge exactly: a lower-case custom key stands beside the content type.
    EXPECT_EQ(bare.addingHeaders({HTTPHeader::custom("content-type", "x")}).headerFields()->size(), 3u);

    // The copy keeps the parts and never answers from a stub.
    auto stubbed = description("https://h", "/p");
    stubbed.setStub({StubBehavior::immediate(), StubResponse::none()});
    const auto copy = stubbed.addingHeaders({});
    EXPECT_FALSE(copy.stub().answersRequests());
    EXPECT_EQ(copy.cachePolicy(), URLRequest::CachePolicy::reloadIgnoringLocalCacheData);
    EXPECT_EQ(copy.requestMode(), RequestMode::noAuth);
    EXPECT_EQ(copy.baseURL() + copy.path(), "https://h/p");
}

TEST(Endpoint, BuildsURLMethodTimeOutAndHeaders)
{
    // The base URL and path are joined as they are.
    EXPECT_EQ(
        built(description("", "https://example.com/api/v1/x")).url()->absoluteString(), "https://example.com/api/v1/x");
    EXPECT_EQ(
        built(description("https://example.com/api", "v1/x")).url()->absoluteString(), "https://example.com/apiv1/x");
    EXPECT_EQ(description("https://example.com", "/a").url()->absoluteString(), "https://example.com/a");
    EXPECT_FALSE(description("", "").url());

    const auto request = built(description("https://h", "/p", RequestTask::requestPlain(),
        std::vector{HTTPHeader::custom("X-A", "1"), HTTPHeader::contentType("a/b"), HTTPHeader::custom("X-A", "2")},
        HTTPMethod::DELETE));
    EXPECT_EQ(request.httpMethod(), "DELETE");
    EXPECT_EQ(request.timeoutInterval(), 60);
    EXPECT_EQ(request.cachePolicy(), URLRequest::CachePolicy::reloadIgnoringLocalCacheData);
    EXPECT_EQ(request.allHTTPHeaderFields(), (std::vector<HTTPHeaderField>{{"X-A", "2"}, {"Content-Type", "a/b"}}));
    EXPECT_FALSE(request.httpBody());
    EXPECT_TRUE(built(description("https://h", "/p")).allHTTPHeaderFields().empty());
}

TEST(Endpoint, RefusesWhatIsNoURLAndHeadersThatWouldSplit)
{
    for (const auto* path : {"", "not a url", "relative/path", "http://h:99999/"}) {
        auto request = Endpoint(description("", path)).urlRequest();
        ASSERT_TRUE(request.isFailure()) << path;
        EXPECT_EQ(request.error(), TolvarNetworkError::requestMapping(path));
        EXPECT_EQ(request.error().text(), path);
    }
    for (const auto& header : {HTTPHeader::custom("X-A", "1\r\nX-Injected: 2"), HTTPHeader::custom("Bad Name", "v"),
             HTTPHeader::authorization("a\nb"), HTTPHeader::custom("", "v")}) {
        auto request
            = Endpoint(description("https://h", "/p", RequestTask::requestPlain(), std::vector{header})).urlRequest();
        ASSERT_TRUE(request.isFailure()) << header.name();
        EXPECT_EQ(request.error().kind(), TolvarNetworkError::Kind::requestMapping);
    }
    URLRequest direct(*URL::fromString("https://h/p"));
    EXPECT_TRUE(direct.setValue("1", "X-A"));
    EXPECT_FALSE(direct.setValue("2\r\nX-B: 3", "X-A"));
    EXPECT_FALSE(direct.setValue("2", "X A"));
    EXPECT_EQ(direct.allHTTPHeaderFields(), (std::vector<HTTPHeaderField>{{"X-A", "1"}}));
}

TEST(Endpoint, TasksMakeBodiesAndQueries)
{
    const boost::json::object parameters{{"b", 1}, {"a", "x y"}};

    EXPECT_EQ(bodyText(built(description("https://h", "/p", RequestTask::requestData({'h', 'i'})))), "hi");

    // A JSON body adds its content type only when there is none.
    auto json = built(description("https://h", "/p", RequestTask::requestJSONEncodable(anyEncodable(Greeting{"hi"}))));
    EXPECT_EQ(bodyText(json), R"({"text":"hi"})");
    EXPECT_EQ(json.value("content-type"), "application/json");
    auto keeps = built(description("https://h", "/p", RequestTask::requestJSONEncodable(anyEncodable(Greeting{"hi"})),
        std::vector{HTTPHeader::contentType("text/plain")}));
    EXPECT_EQ(keeps.value("Content-Type"), "text/plain");
    auto pretty = built(description("https://h", "/p",
        RequestTask::requestCustomJSONEncodable(anyEncodable(Greeting{"hi"}), {.prettyPrinted = true})));
    EXPECT_EQ(bodyText(pretty), "{\n  \"text\" : \"hi\"\n}");

    // URL encoding goes into the query even for a POST.
    auto post = built(description("https://h", "/p",
        RequestTask::requestParameters(parameters,
            ParameterEncoding::urlEncoding(
                URLParameterEncoder::ArrayEncoding::brackets, URLParameterEncoder::BoolEncoding::numeric)),
        std::nullopt, HTTPMethod::POST));
    EXPECT_EQ(post.url()->absoluteString(), "https://h/p?a=x%20y&b=1");
    EXPECT_FALSE(post.httpBody());

    auto jsonParameters = built(description("https://h", "/p",
        RequestTask::requestParameters(parameters, ParameterEncoding::jsonEncoding()), std::nullopt, HTTPMethod::POST));
    EXPECT_EQ(boost::json::parse(bodyText(jsonParameters)), boost::json::value(parameters));
    EXPECT_EQ(jsonParameters.url()->absoluteString(), "https://h/p");

    auto refused = Endpoint(description("https://h", "/p",
                                RequestTask::requestParameters(parameters,
                                    ParameterEncoding::urlAndJsonEncoding(URLParameterEncoder::ArrayEncoding::brackets,
                                        URLParameterEncoder::BoolEncoding::literal))))
                       .urlRequest();
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().text(),
        "Error while performing urlAndJsonEncoding(arrayEncoding: brackets, boolEncoding: literal) with current "
        "parameters");

    // Composite tasks append to an existing query with list elements unbracketed.
    auto composite = built(description("https://h", "/p?x=1",
        RequestTask::requestCompositeData({'b'}, boost::json::object{{"ids", {1, 2}}, {"on", true}})));
    EXPECT_EQ(composite.url()->absoluteString(), "https://h/p?x=1&ids=1&ids=2&on=1");
    EXPECT_EQ(bodyText(composite), "b");

    auto multipart
        = built(description("https://h", "/p", RequestTask::multipartCompositeUpload({}, {{"k", "a/b?c&d"}})));
    EXPECT_EQ(multipart.url()->absoluteString(), "https://h/p?k=a/b?c%26d");
    EXPECT_FALSE(multipart.httpBody());

    auto both = built(description("https://h", "/p",
        RequestTask::requestCompositeParameters(boost::json::object{{"body", 1}},
            ParameterEncoding::urlAndJsonEncoding(
                URLParameterEncoder::ArrayEncoding::brackets, URLParameterEncoder::BoolEncoding::numeric),
            boost::json::object{{"q", "1"}}),
        std::nullopt, HTTPMethod::PUT));
    EXPECT_EQ(both.url()->absoluteString(), "https://h/p?q=1");
    EXPECT_EQ(boost::json::parse(bodyText(both)), boost::json::parse(R"({"body":1})"));

    for (auto task : {RequestTask::uploadData({'x'}), RequestTask::uploadFile("/tmp/x"),
             RequestTask::download("/tmp/y"), RequestTask::multipartUpload({}), RequestTask::requestPlain()}) {
        auto request = built(description("https://h", "/p", task));
        EXPECT_FALSE(request.httpBody());
        EXPECT_EQ(request.url()->absoluteString(), "https://h/p");
    }
}

TEST(RequestTask, Equality)
{
    const auto part = [](std::string field) {
        return MultipartFormData{FormDataType::data({'1'}), std::move(field), "n", std::nullopt};
    };
    const auto urlEncoding = ParameterEncoding::urlEncoding(
        URLParameterEncoder::ArrayEncoding::brackets, URLParameterEncoder::BoolEncoding::numeric);
    const auto list = boost::json::parse(R"({"a":[1,2,{"x":[3,"t"]}],"b":2.0})").as_object();
    const auto shuffled = boost::json::parse(R"({"b":2,"a":[{"x":["t",3]},2,1]})").as_object();
    const auto other = boost::json::parse(R"({"b":2,"a":[1,2,{"x":[3,"u"]}]})").as_object();

    struct Case {
        RequestTask left;
        RequestTask right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {RequestTask::requestPlain(), RequestTask::requestPlain(), true},
        {RequestTask::requestData({'a'}), RequestTask::requestData({'a'}), true},
        {RequestTask::requestData({'a'}), RequestTask::uploadData({'a'}), false},
        {RequestTask::requestJSONEncodable(anyEncodable(Greeting{"x"})),
            RequestTask::requestJSONEncodable(anyEncodable(Greeting{"x"})), false},
        {RequestTask::uploadFile("/a"), RequestTask::uploadFile("/a"), true},
        {RequestTask::download("/a"), RequestTask::download("/b"), false},
        {RequestTask::multipartUpload({part("1"), part("2")}), RequestTask::multipartUpload({part("2"), part("1")}),
            true},
        {RequestTask::multipartUpload({part("1"), part("1")}), RequestTask::multipartUpload({part("1"), part("2")}),
            false},
        {RequestTask::multipartCompositeUpload({part("1")}, {{"k", "v"}}),
            RequestTask::multipartCompositeUpload({part("1")}, {{"k", "w"}}), false},
        {RequestTask::requestParameters(list, urlEncoding), RequestTask::requestParameters(shuffled, urlEncoding),
            true},
        {RequestTask::requestParameters(list, urlEncoding), RequestTask::requestParameters(other, urlEncoding), false},
        {RequestTask::requestParameters(list, urlEncoding),
            RequestTask::requestParameters(list, ParameterEncoding::jsonEncoding()), false},
        {RequestTask::requestCompositeData({'a'}, list), RequestTask::requestCompositeData({'a'}, shuffled), true},
        {RequestTask::requestCompositeData({'a'}, list), RequestTask::requestCompositeData({'b'}, list), false},
        {RequestTask::requestCompositeParameters(list, urlEncoding, {}),
            RequestTask::requestCompositeParameters(shuffled, urlEncoding, {}), true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].right == cases[i].left, cases[i].equal) << "case " << i;
    }
}

TEST(URLRequest, LogTextsRedactSecrets)
{
    EXPECT_EQ(URLRequest().logDescription(), "No request created yet.");
    EXPECT_EQ(LogSettings::defaultSettings()->requestLogText(URLRequest(), std::nullopt), "[Request] nil");

    auto request = built(description("https://h", "/p", RequestTask::requestPlain(),
        std::vector{HTTPHeader::authorization("Bearer s3cret"), HTTPHeader::custom("A", "1")}, HTTPMethod::POST));
    EXPECT_EQ(request.logDescription(),
        "[Url]: https://h/p\n[Method]: POST\n[Headers]:\nOptional([\"Authorization\": \"\", \"A\": \"1\"])");
    EXPECT_EQ(LogSettings::defaultSettings()->requestLogText(request, std::vector<HTTPHeaderField>{{"cookie", "c=1"}}),
        "\r\n[Request:] POST https://h/p\n[Request Headers]\n\tAuthorization: \n\tA: 1\n[Additional "
        "Headers]\n\tcookie: ");
}

TEST(CancellableWrapper, CancelsOnce)
{
    CancellableWrapper wrapper;
    EXPECT_FALSE(wrapper.isCancelled());
    wrapper.cancel();
    wrapper.cancel();
    EXPECT_TRUE(wrapper.isCancelled());
}
