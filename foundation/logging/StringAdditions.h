#pragma once

#include <optional>
#include <string>

#include <boost/json/fwd.hpp>

namespace foundation::logging {

// The compact JSON text of an object (no spaces; "/" written as "\/", as the
// log platform's lines expect), or nothing after a report through
// Log::reportError when the object holds a number JSON cannot write.
std::optional<std::string> jsonString(const boost::json::object& object);

// The two objects joined into one text with the first one's members in
// front: {"time":"t"} and {"msg":"m"} give {"time":"t","msg":"m"}.
std::optional<std::string> jsonString(const boost::json::object& first, const boost::json::object& followedBy);

} // namespace foundation::logging
