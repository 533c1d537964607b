#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/error.hpp>
#include <boost/json/fwd.hpp>
#include <boost/json/storage_ptr.hpp>

namespace platform {

// Parses JSON text as boost::json::parse() does (strict JSON, valid UTF-8,
// duplicate keys: the last wins), except that every number with a fraction
// or an exponent is read to the nearest double, so text written in shortest
// form reads back to the very same value (Boost.JSON's own reading can be one
// unit off). A number too large for a double reads as an infinity, as in
// Boost.JSON: whoever reads it decides whether it may. Include only in .cpp
// files.
boost::json::value parseJSON(
    std::string_view text, boost::json::error_code& error, boost::json::storage_ptr storage, std::size_t maxDepth);

// The nearest double to a number's text, for handlers of Boost.JSON's basic parser:
// `last` is the text its on_double() gets, and `partial` what on_number_part() gathered of
// the number's start (emptied here). Text out of a double's range keeps `parsed`, Boost.JSON's
// infinity or zero with the right sign.
double exactDouble(std::string& partial, std::string_view last, double parsed);

} // namespace platform
