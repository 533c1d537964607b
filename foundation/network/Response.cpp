#include "foundation/network/Response.h"

#include "foundation/json/JSON.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/ResponseDecoding.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/detail/TextForms.h"

namespace foundation::network {

namespace {

// The value at a dotted key path, each step inside an object; nothing when a step is missing
// or meets anything but an object.
const boost::json::value* valueAtKeyPath(const boost::json::value& root, std::string_view keyPath)
{
    const boost::json::value* current = &root;
    while (true) {
        const auto* object = current->if_object();
        if (!object)
            return nullptr;
        const auto dot = keyPath.find('.');
        current = object->if_contains(keyPath.substr(0, dot));
        if (!current || dot == std::string_view::npos)
            return current;
        keyPath.remove_prefix(dot + 1);
    }
}

} // namespace

Response::Response(int statusCode, std::vector<std::uint8_t> data, std::optional<URLRequest> request,
    std::optional<HTTPURLResponse> response, std::optional<Metrics> metrics)
    : contents_(std::make_shared<const Contents>(
        Contents{statusCode, std::move(data), std::move(request), std::move(response), std::move(metrics)}))
{
}

std::optional<std::vector<HTTPHeaderField>> Response::allHeaderFields() const
{
    if (!response())
        return std::nullopt;
    return response()->allHeaderFields();
}

std::string Response::summary() const
{
    return "Status Code: " + std::to_string(statusCode()) + ", Data Length: " + std::to_string(data().size());
}

std::string Response::debugDescription() const
{
    return debugDescription(*LogSettings::defaultSettings());
}

std::string Response::debugDescription(const LogSettings& settings) const
{
    const auto& sent = request();
    std::string text = "[Request]: ";
    if (!sent) {
        text += "nil";
    } else {
        text += sent->httpMethod().value_or("") + " " + (sent->url() ? settings.shownURL(*sent->url()) : "");
    }

    auto requestHeaders
        = sent ? settings.shownRequestHeaders(sent->allHTTPHeaderFields()) : std::vector<HTTPHeaderField>();
    if (requestHeaders.empty())
        requestHeaders.push_back({"", ""});
    text += "\n[Request Headers]: " + detail::dictionaryText(requestHeaders);

    text += "\n[Request Body]: \n";
    text += sent && sent->httpBody() ? settings.shownRequestBodyText(*sent->httpBody()) : "None";

    text += "\n[Response]: \n";
    if (!response()) {
        text += "nil";
    } else {
        text += "[Status Code]: " + std::to_string(response()->statusCode()) + "\n[Headers]:\n"
            + detail::dictionaryText(settings.shownResponseHeaders(response()->allHeaderFields()));
    }

    if (metrics()) {
        text += '\n';
        text += metrics()->description();
    }
    return text;
}

Result<Response, TolvarNetworkError> Response::filter(int lowestStatusCode, int highestStatusCode) const
{
    if (statusCode() >= lowestStatusCode && statusCode() <= highestStatusCode)
        return Result<Response, TolvarNetworkError>::success(*this);
    return Result<Response, TolvarNetworkError>::failure(TolvarNetworkError::statusCode(*this));
}

Result<Response, TolvarNetworkError> Response::filter(const std::set<int>& statusCodes) const
{
    if (statusCodes.contains(statusCode()))
        return Result<Response, TolvarNetworkError>::success(*this);
    return Result<Response, TolvarNetworkError>::failure(TolvarNetworkError::statusCode(*this));
}

Result<Response, TolvarNetworkError> Response::filter(int statusCode) const
{
    return filter(statusCode, statusCode);
}

Result<Response, TolvarNetworkError> Response::filterSuccessfulStatusCodes() const
{
    return filter(200, 299);
}

Result<Response, TolvarNetworkError> Response::filterSuccessfulStatusAndRedirectCodes() const
{
    return filter(200, 399);
}

Result<boost::json::value, TolvarNetworkError> Response::jsonObject(bool requiringData) const
{
    using Outcome = Result<boost::json::value, TolvarNetworkError>;
    if (auto parsed = JSON::object(std::span<const std::uint8_t>(data())))
        return Outcome::success(std::move(*parsed));
    if (data().empty() && !requiringData)
        return Outcome::success(nullptr);
    return Outcome::failure(TolvarNetworkError::jsonMapping(*this));
}

bool Response::operator==(const Response& other) const
{
    if (statusCode() != other.statusCode() || data() != other.data())
        return false;
    if (request() && other.request() && *request() != *other.request())
        return false;
    return !(response() && other.response() && *response() != *other.response());
}

namespace detail {

Result<MapSource, TolvarNetworkError> mapSource(
    const Response& response, const std::optional<std::string>& keyPath, bool requiringData)
{
    using Outcome = Result<MapSource, TolvarNetworkError>;
    if (!keyPath)
        return Outcome::success({});
    auto parsed = response.jsonObject(requiringData);
    if (parsed.isFailure())
        return Outcome::failure(parsed.error());
    const auto* found = valueAtKeyPath(parsed.value(), *keyPath);
    if (!found || found->is_null()) {
        if (requiringData)
            return Outcome::failure(TolvarNetworkError::jsonSerializationNoDataAtKeyPath(*keyPath));
        return Outcome::success({});
    }
    if (found->is_array() || found->is_object()) {
        if (!JSON::isValidJSONObject(*found))
            return Outcome::failure(TolvarNetworkError::jsonMapping(response));
        return Outcome::success({MapSource::Kind::value, *found});
    }
    return Outcome::success({MapSource::Kind::wrappedValue, boost::json::object{{"value", *found}}});
}

} // namespace detail

} // namespace foundation::network
