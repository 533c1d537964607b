#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/fwd.hpp>

#include "foundation/network/HTTPMethod.h"
#include "foundation/network/Parameters.h"

namespace foundation::network {

class TolvarNetworkError;
class URLRequest;

// Writes parameters into a request under construction: into its URL's query or its body.
class ParameterEncoder {
public:
    virtual ~ParameterEncoder() = default;
    // Absent on success. The request may be partly changed when it fails.
    virtual std::optional<TolvarNetworkError> encode(URLRequest& request, const Parameters& parameters) const = 0;
};

// The parameters as a pretty-printed JSON body; "Content-Type" becomes "application/json"
// unless the request has one.
class JSONParameterEncoder final : public ParameterEncoder {
public:
    std::optional<TolvarNetworkError> encode(URLRequest& request, const Parameters& parameters) const override;
};

// The parameters as form pairs (a=1&b=2): keys sorted at the top level, nested objects as
// key[name], lists as key[] or key, Booleans as 1/0 or true/false.
class URLParameterEncoder final : public ParameterEncoder {
public:
    enum class ArrayEncoding { brackets, noBrackets };
    enum class BoolEncoding { numeric, literal };
    enum class EncoderDestination {
        methodDependent, // the query for the preferred methods, the body for the others
        queryString,
        httpBody,
    };

    ArrayEncoding arrayEncoding;
    BoolEncoding boolEncoding;
    EncoderDestination destination;
    std::vector<HTTPMethod> perferredMethodsForEncodingQueryString
        = {HTTPMethod::GET, HTTPMethod::DELETE, HTTPMethod::HEAD};

    URLParameterEncoder(ArrayEncoding arrayEncoding, BoolEncoding boolEncoding, EncoderDestination destination)
        : arrayEncoding(arrayEncoding)
        , boolEncoding(boolEncoding)
        , destination(destination)
    {
    }

    // Into the query: appended to the URL's query. Into the body: refused
    // (encodingDestinationConflict) when the request has a body already; "Content-Type"
    // becomes the form type unless the request has one.
    std::optional<TolvarNetworkError> encode(URLRequest& request, const Parameters& parameters) const override;

    // The escaped query text of the parameters.
    std::string query(const Parameters& parameters) const;
    // The escaped pairs of one entry, recursively.
    std::vector<std::pair<std::string, std::string>> queryComponents(
        std::string_view key, const boost::json::value& value) const;
    // Percent-encodes all but letters, digits and "-._~/?".
    static std::string escape(std::string_view text);
    bool encodesParametersInURL(HTTPMethod method) const;
};

} // namespace foundation::network
