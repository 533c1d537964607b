#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/network/HTTPURLResponse.h"
#include "foundation/network/Response.h"
#include "foundation/network/TolvarNetworkError.h"

namespace foundation::network {

// When a canned answer is delivered.
class StubBehavior {
public:
    enum class Kind { delayed, never, immediate, randomDelay };

    // After the given seconds (a negative or NaN delay delivers at once).
    static StubBehavior delayed(double seconds) { return {Kind::delayed, seconds}; }
    // Never: the request goes to the network.
    static StubBehavior never() { return {Kind::never, 0}; }
    // At once, but asynchronously.
    static StubBehavior immediate() { return {Kind::immediate, 0}; }
    // After a delay drawn uniformly from 1 to 5 seconds.
    static StubBehavior randomDelay() { return {Kind::randomDelay, 0}; }

    Kind kind() const { return kind_; }
    // The seconds to wait before delivering; absent for never. A random delay is drawn anew
    // on every call.
    std::optional<double> deliveryDelay() const;

    bool operator==(const StubBehavior&) const = default;

private:
    StubBehavior(Kind kind, double seconds)
        : kind_(kind)
        , seconds_(seconds)
    {
    }

    Kind kind_;
    double seconds_;
};

// The canned answer itself.
class StubResponse {
public:
    struct NetworkResponse {
        int statusCode;
        std::vector<std::uint8_t> data;
    };
    struct NetworkJSONResponse {
        int statusCode;
        std::string text;
    };
    struct PlatformResponse {
        HTTPURLResponse response;
        std::vector<std::uint8_t> data;
    };
    struct FileResponse {
        int statusCode;
        std::filesystem::path file;
    };
    struct NetworkError {
        TolvarNetworkError error;
    };
    struct None { };

    static StubResponse networkResponse(int statusCode, std::vector<std::uint8_t> data)
    {
        return StubResponse(NetworkResponse{statusCode, std::move(data)});
    }
    static StubResponse networkJSONResponse(int statusCode, std::string text)
    {
        return StubResponse(NetworkJSONResponse{statusCode, std::move(text)});
    }
    static StubResponse response(HTTPURLResponse response, std::vector<std::uint8_t> data)
    {
        return StubResponse(PlatformResponse{std::move(response), std::move(data)});
    }
    static StubResponse fileResponse(int statusCode, std::filesystem::path file)
    {
        return StubResponse(FileResponse{statusCode, std::move(file)});
    }
    static StubResponse networkError(TolvarNetworkError error) { return StubResponse(NetworkError{std::move(error)}); }
    static StubResponse none() { return StubResponse(None{}); }

    using Value
        = std::variant<NetworkResponse, NetworkJSONResponse, PlatformResponse, FileResponse, NetworkError, None>;
    const Value& value() const { return value_; }

    // What the caller receives: a Response without request or metrics, or the error
    // (invalidResponse for a file that cannot be read). none answers 200 with no data.
    Result<Response, TolvarNetworkError> outcome() const;

private:
    explicit StubResponse(Value value)
        : value_(std::move(value))
    {
    }

    Value value_;
};

// The canned answer a request description carries instead of going to the network.
struct Stub {
    StubBehavior behavior = StubBehavior::never();
    StubResponse response = StubResponse::none();

    // The value that stands for no stub: never, none.
    static Stub noStub() { return {}; }
    bool answersRequests() const { return behavior.kind() != StubBehavior::Kind::never; }
};

} // namespace foundation::network
