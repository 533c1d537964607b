#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/UserNetworkError.h"

namespace backend_tests {

// Keeps the reports of failed requests, from whichever queue they come.
class RecordingErrorHandler final : public vitrane::core::NetworkErrorHandler {
public:
    void handle(const vitrane::core::UserNetworkError& error, const std::optional<std::string>&) override
    {
        const std::lock_guard lock(mutex_);
        errors_.push_back(error);
    }
    std::vector<vitrane::core::UserNetworkError> errors() const
    {
        const std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<vitrane::core::UserNetworkError> errors_;
};

} // namespace backend_tests
