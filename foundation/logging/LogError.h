#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "foundation/core/AnyError.h"

namespace foundation::logging {

// The logging package's own failure, as its error handlers receive it: either
// a failure without an underlying error, or one that wraps the error that
// caused it. Both carry where the failure was reported.
class LogError {
public:
    struct Context {
        std::string file;
        std::string function;
        std::int64_t line = 0;
        std::optional<std::string> message;
    };

    static LogError unspecified(Context context) { return LogError(std::move(context), std::nullopt); }
    static LogError wrapped(AnyError underlying, Context context)
    {
        return LogError(std::move(context), std::move(underlying));
    }

    bool isWrapped() const { return underlying_.has_value(); }
    // The context given with the failure (never one of the underlying error).
    const Context& context() const { return context_; }
    const AnyError* underlying() const { return underlying_ ? &*underlying_ : nullptr; }

    // For reports and handlers that want text: the underlying error's own
    // description, else the message.
    std::string description() const;

private:
    LogError(Context context, std::optional<AnyError> underlying)
        : context_(std::move(context))
        , underlying_(std::move(underlying))
    {
    }

    Context context_;
    std::optional<AnyError> underlying_;
};

} // namespace foundation::logging
