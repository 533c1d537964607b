#include "foundation/network/Stub.h"

#include <cmath>
#include <random>

#include "foundation/network/detail/FileContents.h"

namespace foundation::network {

std::optional<double> StubBehavior::deliveryDelay() const
{
    switch (kind_) {
    case Kind::delayed:
        return std::isnan(seconds_) || seconds_ < 0 ? 0 : seconds_;
    case Kind::never:
        return std::nullopt;
    case Kind::immediate:
        return 0;
    case Kind::randomDelay: {
        thread_local std::mt19937_64 generator{std::random_device{}()};
        return std::uniform_real_distribution<double>(1, std::nextafter(5.0, 6.0))(generator);
    }
    }
    return std::nullopt;
}

Result<Response, TolvarNetworkError> StubResponse::outcome() const
{
    using Outcome = Result<Response, TolvarNetworkError>;
    return std::visit(
        [](const auto& answer) -> Outcome {
            using Answer = std::decay_t<decltype(answer)>;
            if constexpr (std::is_same_v<Answer, NetworkResponse>) {
                return Outcome::success(Response(answer.statusCode, answer.data));
            } else if constexpr (std::is_same_v<Answer, NetworkJSONResponse>) {
                return Outcome::success(
                    Response(answer.statusCode, std::vector<std::uint8_t>(answer.text.begin(), answer.text.end())));
            } else if constexpr (std::is_same_v<Answer, PlatformResponse>) {
                return Outcome::success(
                    Response(answer.response.statusCode(), answer.data, std::nullopt, answer.response));
            } else if constexpr (std::is_same_v<Answer, FileResponse>) {
                auto data = detail::fileContents(answer.file);
                if (!data)
                    return Outcome::failure(TolvarNetworkError::invalidResponse());
                return Outcome::success(Response(answer.statusCode, std::move(*data)));
            } else if constexpr (std::is_same_v<Answer, NetworkError>) {
                return Outcome::failure(answer.error);
            } else {
                return Outcome::success(Response(200, {}));
            }
        },
        value_);
}

} // namespace foundation::network
