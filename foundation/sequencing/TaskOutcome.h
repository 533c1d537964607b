#pragma once

#include <optional>
#include <utility>

#include "foundation/core/AnyError.h"

namespace foundation {

// How a task or step ended: success, or failure with an error.
class TaskOutcome {
public:
    // Success.
    TaskOutcome() = default;

    static TaskOutcome success() { return TaskOutcome(); }
    static TaskOutcome failure(AnyError error)
    {
        TaskOutcome outcome;
        outcome.error_.emplace(std::move(error));
        return outcome;
    }

    bool isSuccess() const { return !error_; }
    bool isFailure() const { return error_.has_value(); }
    // The error of a failure, else null.
    const AnyError* error() const { return error_ ? &*error_ : nullptr; }

private:
    std::optional<AnyError> error_;
};

} // namespace foundation
