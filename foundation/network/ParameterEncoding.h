#pragma once

#include <optional>
#include <string>

#include "foundation/network/ParameterEncoder.h"

namespace foundation::network {

// How a request description's parameters are written.
class ParameterEncoding {
public:
    enum class Kind {
        urlEncoding, // the URL parameters into the query
        urlAndJsonEncoding, // the body parameters as JSON, the URL parameters into the query
        jsonEncoding, // the body parameters as JSON
    };
    using ArrayEncoding = URLParameterEncoder::ArrayEncoding;
    using BoolEncoding = URLParameterEncoder::BoolEncoding;

    static ParameterEncoding urlEncoding(ArrayEncoding arrayEncoding, BoolEncoding boolEncoding)
    {
        return {Kind::urlEncoding, arrayEncoding, boolEncoding};
    }
    static ParameterEncoding urlAndJsonEncoding(ArrayEncoding arrayEncoding, BoolEncoding boolEncoding)
    {
        return {Kind::urlAndJsonEncoding, arrayEncoding, boolEncoding};
    }
    static ParameterEncoding jsonEncoding() { return {Kind::jsonEncoding, {}, {}}; }

    Kind kind() const { return kind_; }
    ArrayEncoding arrayEncoding() const { return arrayEncoding_; }
    BoolEncoding boolEncoding() const { return boolEncoding_; }

    // Writes whichever of the two dictionaries the encoding uses; an absent one it needs
    // leaves the request unchanged.
    std::optional<TolvarNetworkError> encode(URLRequest& request, const std::optional<Parameters>& bodyParameters,
        const std::optional<Parameters>& urlParameters) const;

    // "urlEncoding(arrayEncoding: brackets, boolEncoding: numeric)", "jsonEncoding"
    std::string description() const;

    bool operator==(const ParameterEncoding&) const = default;

private:
    ParameterEncoding(Kind kind, ArrayEncoding arrayEncoding, BoolEncoding boolEncoding)
        : kind_(kind)
        , arrayEncoding_(arrayEncoding)
        , boolEncoding_(boolEncoding)
    {
    }

    Kind kind_;
    ArrayEncoding arrayEncoding_;
    BoolEncoding boolEncoding_;
};

} // namespace foundation::network
