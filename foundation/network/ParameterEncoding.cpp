#include "foundation/network/ParameterEncoding.h"

#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {

std::optional<TolvarNetworkError> ParameterEncoding::encode(URLRequest& request,
    const std::optional<Parameters>& bodyParameters, const std::optional<Parameters>& urlParameters) const
{
    const URLParameterEncoder urlEncoder(
        arrayEncoding_, boolEncoding_, URLParameterEncoder::EncoderDestination::queryString);
    switch (kind_) {
    case Kind::urlEncoding:
        if (!urlParameters)
            return std::nullopt;
        return urlEncoder.encode(request, *urlParameters);
    case Kind::urlAndJsonEncoding:
        if (!bodyParameters || !urlParameters)
            return std::nullopt;
        if (auto error = JSONParameterEncoder().encode(request, *bodyParameters))
            return error;
        return urlEncoder.encode(request, *urlParameters);
    case Kind::jsonEncoding:
        if (!bodyParameters)
            return std::nullopt;
        return JSONParameterEncoder().encode(request, *bodyParameters);
    }
    return std::nullopt;
}

std::string ParameterEncoding::description() const
{
    if (kind_ == Kind::jsonEncoding)
        return "jsonEncoding";
    return std::string(kind_ == Kind::urlEncoding ? "urlEncoding" : "urlAndJsonEncoding")
        + "(arrayEncoding: " + (arrayEncoding_ == ArrayEncoding::brackets ? "brackets" : "noBrackets")
        + ", boolEncoding: " + (boolEncoding_ == BoolEncoding::numeric ? "numeric" : "literal") + ")";
}

} // namespace foundation::network
