#include "foundation/network/Endpoint.h"

#include "foundation/network/Requestable.h"
#include "foundation/network/TolvarNetworkError.h"

namespace foundation::network {

namespace {

// Form pairs in the query, as a composite task writes its URL parameters.
const URLParameterEncoder compositeQueryEncoder(URLParameterEncoder::ArrayEncoding::noBrackets,
    URLParameterEncoder::BoolEncoding::numeric, URLParameterEncoder::EncoderDestination::queryString);

std::optional<TolvarNetworkError> applyTask(URLRequest& request, const RequestTask& task)
{
    using Task = RequestTask;
    if (const auto* data = task.as<Task::RequestData>()) {
        request.setHTTPBody(data->data);
    } else if (const auto* json = task.as<Task::RequestJSONEncodable>()) {
        return request.encodeBody(json->value, JSONEncoder());
    } else if (const auto* custom = task.as<Task::RequestCustomJSONEncodable>()) {
        return request.encodeBody(custom->value, custom->encoder);
    } else if (const auto* multipart = task.as<Task::MultipartCompositeUpload>()) {
        return compositeQueryEncoder.encode(request, Parameters(multipart->urlParameters));
    } else if (const auto* parameters = task.as<Task::RequestParameters>()) {
        const auto& encoding = parameters->encoding;
        switch (encoding.kind()) {
        case ParameterEncoding::Kind::urlEncoding:
            return URLParameterEncoder(
                encoding.arrayEncoding(), encoding.boolEncoding(), URLParameterEncoder::EncoderDestination::queryString)
                .encode(request, parameters->parameters);
        case ParameterEncoding::Kind::jsonEncoding:
            return JSONParameterEncoder().encode(request, parameters->parameters);
        case ParameterEncoding::Kind::urlAndJsonEncoding:
            return TolvarNetworkError::requestMapping(
                "Error while performing " + encoding.description() + " with current parameters");
        }
    } else if (const auto* composite = task.as<Task::RequestCompositeData>()) {
        request.setHTTPBody(composite->bodyData);
        return compositeQueryEncoder.encode(request, composite->urlParameters);
    } else if (const auto* composite = task.as<Task::RequestCompositeParameters>()) {
        return composite->bodyEncoding.encode(request, composite->bodyParameters, composite->urlParameters);
    }
    // Uploads, downloads and plain requests: the transfer itself carries what they send.
    return std::nullopt;
}

} // namespace

Endpoint::Endpoint(std::string path, HTTPMethod method, RequestTask task, URLRequest::CachePolicy cachePolicy,
    std::optional<std::vector<HTTPHeader>> httpHeaderFields)
    : path_(std::move(path))
    , method_(method)
    , task_(std::move(task))
    , cachePolicy_(cachePolicy)
    , httpHeaderFields_(std::move(httpHeaderFields))
{
}

Endpoint::Endpoint(const Requestable& requestable)
    : Endpoint(requestable.baseURL() + requestable.path(), requestable.method(), requestable.task(),
        requestable.cachePolicy(), requestable.headerFields())
{
}

Result<URLRequest, TolvarNetworkError> Endpoint::urlRequest() const
{
    using Outcome = Result<URLRequest, TolvarNetworkError>;
    auto url = URL::fromString(path_);
    if (!url)
        return Outcome::failure(TolvarNetworkError::requestMapping(path_));
    URLRequest request(std::move(*url));
    request.setHTTPMethod(std::string(methodName(method_)));
    if (httpHeaderFields_) {
        for (const auto& header : *httpHeaderFields_) {
            if (!request.setValue(header.value(), header.name()))
                return Outcome::failure(TolvarNetworkError::requestMapping(path_));
        }
    }
    request.setCachePolicy(cachePolicy_);
    if (auto error = applyTask(request, task_))
        return Outcome::failure(std::move(*error));
    return Outcome::success(std::move(request));
}

} // namespace foundation::network
