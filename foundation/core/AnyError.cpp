#include "foundation/core/AnyError.h"

namespace foundation::detail {

std::string describeException(const std::exception_ptr& error)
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

} // namespace foundation::detail
