#include "foundation/logging/LogError.h"

namespace foundation::logging {

std::string AnyError::describeException(const std::exception_ptr& error)
{
    if (!error) {
        return "unknown error";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string LogError::description() const
{
    if (underlying_) {
        return underlying_->description();
    }
    return context_.message.value_or("unspecified logging failure");
}

} // namespace foundation::logging
