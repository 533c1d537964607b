#include "platform/ui/description/ViewId.h"

#include <functional>

namespace platform::ui {

std::size_t ViewId::hash() const
{
    if (auto n = std::get_if<std::int64_t>(&value_)) {
        return std::hash<std::int64_t>{}(*n);
    }
    if (auto s = std::get_if<std::string>(&value_)) {
        return std::hash<std::string>{}(*s) ^ 0x9e3779b97f4a7c15ULL;
    }
    return 0;
}

std::string ViewId::description() const
{
    if (auto n = std::get_if<std::int64_t>(&value_)) {
        return std::to_string(*n);
    }
    if (auto s = std::get_if<std::string>(&value_)) {
        return "\"" + *s + "\"";
    }
    return "nil";
}

} // namespace platform::ui
