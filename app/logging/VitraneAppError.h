#pragma once

#include <string>

#include "platform/reactive/Publisher.h"
#include "platform/reactive/Subject.h"

namespace vitrane::app {

// An application-wide error with its message.
struct VitraneAppError {
    enum class Kind { eventError, parsingError };
    Kind kind = Kind::eventError;
    std::string message;
    bool operator==(const VitraneAppError&) const = default;
};

// The process-wide stream of application errors; it never fails.
class VitraneAppErrorPublisher {
public:
    VitraneAppErrorPublisher() = delete;

    // Made on first use.
    static const platform::PassthroughSubject<VitraneAppError, platform::Never>& publisher();
    static void sendEventError(std::string message);
    static void sendParsingError(std::string message);
};

} // namespace vitrane::app
