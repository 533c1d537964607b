#include "platform/support/JSONParsing.h"

#include <charconv>
#include <string>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_stack.hpp>

namespace platform {

double exactDouble(std::string& partial, std::string_view last, double parsed)
{
    std::string_view text = last;
    if (!partial.empty()) {
        partial.append(last);
        text = partial;
    }
    double exact = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
    partial.clear();
    // Out of range: Boost.JSON's infinity or zero, with the right sign.
    return error == std::errc() && end == text.data() + text.size() ? exact : parsed;
}

namespace {

namespace json = boost::json;

// Builds the value as Boost.JSON's own parser does; only doubles differ.
struct ExactHandler {
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    json::value_stack stack;
    // The start of a number cut across writes (never with one whole text).
    std::string numberPart;

    ExactHandler(json::storage_ptr storage, unsigned char* buffer, std::size_t size)
        : stack(std::move(storage), buffer, size)
    {
    }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code&) { return true; }
    bool on_object_end(std::size_t size, json::error_code&)
    {
        stack.push_object(size);
        return true;
    }
    bool on_array_begin(json::error_code&) { return true; }
    bool on_array_end(std::size_t size, json::error_code&)
    {
        stack.push_array(size);
        return true;
    }
    bool on_key_part(json::string_view part, std::size_t, json::error_code&)
    {
        stack.push_chars(part);
        return true;
    }
    bool on_key(json::string_view part, std::size_t, json::error_code&)
    {
        stack.push_key(part);
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, json::error_code&)
    {
        stack.push_chars(part);
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code&)
    {
        stack.push_string(part);
        return true;
    }
    bool on_number_part(json::string_view part, json::error_code&)
    {
        numberPart.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t number, json::string_view, json::error_code&)
    {
        numberPart.clear();
        stack.push_int64(number);
        return true;
    }
    bool on_uint64(std::uint64_t number, json::string_view, json::error_code&)
    {
        numberPart.clear();
        stack.push_uint64(number);
        return true;
    }
    bool on_double(double number, json::string_view last, json::error_code&)
    {
        stack.push_double(exactDouble(numberPart, {last.data(), last.size()}, number));
        return true;
    }
    bool on_bool(bool value, json::error_code&)
    {
        stack.push_bool(value);
        return true;
    }
    bool on_null(json::error_code&)
    {
        stack.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }
};

} // namespace

json::value parseJSON(std::string_view text, json::error_code& error, json::storage_ptr storage, std::size_t maxDepth)
{
    json::parse_options options;
    options.max_depth = maxDepth;
    unsigned char buffer[BOOST_JSON_STACK_BUFFER_SIZE];
    json::basic_parser<ExactHandler> parser(options, json::storage_ptr(), buffer, sizeof buffer);
    parser.handler().stack.reset(std::move(storage));
    const auto used = parser.write_some(false, text.data(), text.size(), error);
    if (!error && used < text.size())
        error = json::error::extra_data;
    if (error)
        return nullptr;
    return parser.handler().stack.release();
}

} // namespace platform
