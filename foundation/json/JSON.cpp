#include "foundation/json/JSON.h"

#include <algorithm>

#include "foundation/json/JSONWriter.h"
#include "platform/support/JSONParsing.h"

namespace foundation {

namespace {

bool contains(const std::vector<std::string>& keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::optional<std::string> text(const boost::json::value& value, bool pretty)
{
    if (!JSON::isValidJSONObject(value))
        return std::nullopt;
    return JSONWriter::write(value, {.prettyPrinted = pretty});
}

} // namespace

std::optional<boost::json::value> JSON::object(std::string_view text)
{
    boost::json::error_code error;
    auto value = platform::parseJSON(text, error, {}, JSONWriter::maxDepth);
    // A number beyond a double (1e400) would read as an infinity that can never be written back.
    if (error || JSONWriter::problem(value) != JSONWriter::Problem::none)
        return std::nullopt;
    return value;
}

std::optional<boost::json::value> JSON::object(std::span<const std::uint8_t> bytes)
{
    return object(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> JSON::string(const boost::json::value& value)
{
    return text(value, false);
}

std::optional<std::string> JSON::prettyString(const boost::json::value& value)
{
    return text(value, true);
}

bool JSON::isValidJSONObject(const boost::json::value& value)
{
    return (value.is_array() || value.is_object()) && JSONWriter::problem(value) == JSONWriter::Problem::none;
}

boost::json::value JSON::removing(const std::vector<std::string>& keys, const boost::json::value& value)
{
    if (const auto* object = value.if_object()) {
        boost::json::object result;
        for (const auto& member : *object) {
            if (!contains(keys, member.key()))
                result.emplace(member.key(), removing(keys, member.value()));
        }
        return result;
    }
    if (const auto* array = value.if_array()) {
        boost::json::array result;
        result.reserve(array->size());
        for (const auto& element : *array)
            result.push_back(removing(keys, element));
        return result;
    }
    return value;
}

boost::json::value JSON::redacting(
    const std::vector<std::string>& keys, const boost::json::value& value, std::string_view replacement)
{
    if (const auto* object = value.if_object()) {
        boost::json::object result;
        for (const auto& member : *object) {
            if (contains(keys, member.key()))
                result.emplace(member.key(), replacement);
            else
                result.emplace(member.key(), redacting(keys, member.value(), replacement));
        }
        return result;
    }
    if (const auto* array = value.if_array()) {
        boost::json::array result;
        result.reserve(array->size());
        for (const auto& element : *array)
            result.push_back(redacting(keys, element, replacement));
        return result;
    }
    return value;
}

const boost::json::value* JSON::value(const boost::json::object& object, std::string_view keyPath)
{
    const boost::json::object* current = &object;
    std::string_view rest = keyPath;
    while (true) {
        const auto dot = rest.find('.');
        const auto component = rest.substr(0, dot);
        const auto* found = current->if_contains(component);
        if (!found || dot == std::string_view::npos)
            return found;
        rest.remove_prefix(dot + 1);
        current = found->if_object();
        if (!current)
            return found;
    }
}

} // namespace foundation
