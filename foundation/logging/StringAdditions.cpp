#include "foundation/logging/StringAdditions.h"

#include <cmath>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "foundation/json/JSONWriter.h"
#include "foundation/logging/Log.h"

namespace foundation::logging {

namespace {

constexpr std::string_view sourceFile = "TolvarLogger/Additions/String+Additions";

bool holdsOnlyFiniteNumbers(const boost::json::value& value)
{
    if (const double* number = value.if_double()) {
        return std::isfinite(*number);
    }
    if (const auto* array = value.if_array()) {
        for (const auto& element : *array) {
            if (!holdsOnlyFiniteNumbers(element)) {
                return false;
            }
        }
    } else if (const auto* object = value.if_object()) {
        for (const auto& member : *object) {
            if (!holdsOnlyFiniteNumbers(member.value())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<std::string> jsonString(const boost::json::object& object)
{
    boost::json::value value(object);
    if (!holdsOnlyFiniteNumbers(value)) {
        Log::reportError(std::nullopt, "Invalid JSON object: " + boost::json::serialize(object),
            CallSite(sourceFile, "init(json:)", __LINE__));
        return std::nullopt;
    }
    auto text = JSONWriter::write(value);
    if (!text) {
        Log::reportError(std::nullopt, "Unable to parse string from JSON object: " + boost::json::serialize(object),
            CallSite(sourceFile, "init(json:)", __LINE__));
        return std::nullopt;
    }
    // Outside strings JSON text holds no "/", so every one is inside a string
    // and may be escaped.
    std::string escaped;
    escaped.reserve(text->size() + 8);
    for (char c : *text) {
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::optional<std::string> jsonString(const boost::json::object& first, const boost::json::object& followedBy)
{
    if (first.empty()) {
        return jsonString(followedBy);
    }
    if (followedBy.empty()) {
        return jsonString(first);
    }
    auto head = jsonString(first);
    auto tail = head ? jsonString(followedBy) : std::nullopt;
    if (!head || !tail) {
        return std::nullopt;
    }
    head->pop_back();
    *head += ',';
    head->append(*tail, 1);
    return head;
}

} // namespace foundation::logging
