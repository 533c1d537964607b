#include "foundation/network/URLRequest.h"

#include <algorithm>

#include "foundation/network/AnyEncodable.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/detail/TextForms.h"

namespace foundation::network {

URLRequest::URLRequest(URL url, CachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url))
    , timeoutInterval_(timeoutInterval)
    , cachePolicy_(cachePolicy)
{
}

std::optional<std::string> URLRequest::value(std::string_view headerName) const
{
    for (const auto& field : headers_) {
        if (headerNamesEqual(field.name, headerName))
            return field.value;
    }
    return std::nullopt;
}

bool URLRequest::setValue(std::string value, std::string_view headerName)
{
    if (!isValidHeaderField(headerName, value))
        return false;
    auto existing = std::find_if(headers_.begin(), headers_.end(),
        [&](const HTTPHeaderField& field) { return headerNamesEqual(field.name, headerName); });
    if (existing == headers_.end())
        headers_.push_back({std::string(headerName), std::move(value)});
    else
        existing->value = std::move(value);
    return true;
}

std::optional<TolvarNetworkError> URLRequest::encodeBody(const AnyEncodable& value, const JSONEncoder& encoder)
{
    auto encoded = value.encoded(encoder);
    if (encoded.isFailure())
        return TolvarNetworkError::encodingFailed();
    const auto& text = encoded.value();
    httpBody_ = std::vector<std::uint8_t>(text.begin(), text.end());
    if (!this->value("Content-Type"))
        setValue("application/json", "Content-Type");
    return std::nullopt;
}

std::string URLRequest::logDescription() const
{
    return logDescription(*LogSettings::defaultSettings());
}

std::string URLRequest::logDescription(const LogSettings& settings) const
{
    if (!url_ || !httpMethod_)
        return "No request created yet.";
    std::string headers = "nil";
    if (!headers_.empty())
        headers = "Optional(" + detail::dictionaryText(settings.shownRequestHeaders(headers_)) + ")";
    return "[Url]: " + settings.shownURL(*url_) + "\n[Method]: " + *httpMethod_ + "\n[Headers]:\n" + headers;
}

} // namespace foundation::network
