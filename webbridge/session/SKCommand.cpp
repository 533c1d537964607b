#include "webbridge/session/SKCommand.h"

#include <string>

#include "webbridge/messages/Logger.h"
#include "webbridge/messages/SKErrors.h"

namespace vitrane::webbridge {

Commandable::~Commandable() = default;

foundation::Future<std::monostate> SKCommand::execute()
{
    // The event stays alive for the whole run, even if the command is given another one.
    const auto event = event_;
    const PerformResult outcome = co_await event->perform();

    ErrorObject error;
    if (outcome.isFailure()) {
        error = outcome.error();
    } else {
        const auto& reply = outcome.value();
        if (auto text = reply ? serializedString(*reply) : std::nullopt) {
            if (event->onCompletion)
                event->onCompletion(std::move(text), std::nullopt);
            co_return std::monostate{};
        }
        Logger::error("Failed to serialize event");
        error = errorObject(SKErrors::Session::invalidConfiguration());
    }

    auto errorText = errorReplyText(error);
    if (!errorText) {
        Logger::error("Unable to serialize the error response object to a JSON string");
        co_return std::monostate{};
    }
    Logger::debug("Event returning error response: " + *errorText);
    if (event->onCompletion)
        event->onCompletion(std::nullopt, std::move(errorText));
    co_return std::monostate{};
}

} // namespace vitrane::webbridge
