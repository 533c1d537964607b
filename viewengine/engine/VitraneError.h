#pragma once

#include <string>

#include "platform/reactive/Subject.h"

namespace vitrane::ui {

// An error the engine announces on VitraneErrorPublisher.
struct VitraneError {
    enum class Kind { eventError, parsingError };

    Kind kind = Kind::eventError;
    std::string message;

    static VitraneError eventError(std::string message) { return {Kind::eventError, std::move(message)}; }
    static VitraneError parsingError(std::string message) { return {Kind::parsingError, std::move(message)}; }

    // "eventError: <message>" or "parsingError: <message>".
    std::string description() const;

    bool operator==(const VitraneError&) const = default;
};

// The process-wide channel of engine errors. Nothing is kept: a subscriber hears only errors
// sent after it joined, synchronously on the sending thread.
class VitraneErrorPublisher {
public:
    static platform::PassthroughSubject<VitraneError> subject();

    static void sendEventError(std::string message);
    static void sendParsingError(std::string message);
};

} // namespace vitrane::ui
