#include "foundation/logging/LogError.h"

namespace foundation::logging {

std::string LogError::description() const
{
    if (underlying_) {
        return underlying_->description();
    }
    return context_.message.value_or("unspecified logging failure");
}

} // namespace foundation::logging
