#include "foundation/json/JSONWriter.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <boost/json/value.hpp>

#include "platform/support/UTF8.h"

namespace foundation {

namespace {

// Text that is not valid UTF-8 would make the whole document unreadable:
// each invalid sequence is written as U+FFFD instead.
std::string repairedUTF8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            repaired.append("\xEF\xBF\xBD");
        } else {
            repaired.append(text.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    return repaired;
}

void appendEscapedValid(std::string& out, std::string_view text);

void appendEscaped(std::string& out, std::string_view text)
{
    if (platform::isValidUTF8(text)) {
        appendEscapedValid(out, text);
    } else {
        appendEscapedValid(out, repairedUTF8(text));
    }
}

void appendEscapedValid(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

template <typename Number> void appendNumber(std::string& out, Number number)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

bool appendDouble(std::string& out, double number)
{
    if (!std::isfinite(number))
        return false;
    // Without the fraction it would read back as the integer 0.
    if (number == 0 && std::signbit(number)) {
        out.append("-0.0");
        return true;
    }
    // Whole numbers that a double holds exactly are written without a fraction.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (number == std::trunc(number) && std::fabs(number) <= exactLimit) {
        appendNumber(out, static_cast<std::int64_t>(number));
        return true;
    }
    appendNumber(out, number);
    return true;
}

class Writer {
public:
    Writer(std::string& out, JSONWriter::Options options)
        : out_(out)
        , options_(options)
    {
    }

    // `depth`: the lists and objects around the value.
    bool write(const boost::json::value& value, std::size_t depth)
    {
        // Readers refuse deeper nesting: what cannot be read back is not
        // written (and the check comes before the recursion that could
        // exhaust the stack).
        if ((value.is_array() || value.is_object()) && depth >= JSONWriter::maxDepth) {
            return false;
        }
        switch (value.kind()) {
        case boost::json::kind::null:
            out_.append("null");
            return true;
        case boost::json::kind::bool_:
            out_.append(value.get_bool() ? "true" : "false");
            return true;
        case boost::json::kind::int64:
            appendNumber(out_, value.get_int64());
            return true;
        case boost::json::kind::uint64:
            appendNumber(out_, value.get_uint64());
            return true;
        case boost::json::kind::double_:
            return appendDouble(out_, value.get_double());
        case boost::json::kind::string:
            appendEscaped(out_, value.get_string());
            return true;
        case boost::json::kind::array:
            return writeArray(value.get_array(), depth);
        case boost::json::kind::object:
            return writeObject(value.get_object(), depth);
        }
        return false;
    }

private:
    void newline(std::size_t depth)
    {
        if (!options_.prettyPrinted)
            return;
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    bool writeArray(const boost::json::array& array, std::size_t depth)
    {
        out_.push_back('[');
        bool first = true;
        for (const auto& element : array) {
            if (!first)
                out_.push_back(',');
            first = false;
            newline(depth + 1);
            if (!write(element, depth + 1))
                return false;
        }
        if (!array.empty())
            newline(depth);
        out_.push_back(']');
        return true;
    }

    bool writeMember(const boost::json::key_value_pair& member, bool first, std::size_t depth)
    {
        if (!first)
            out_.push_back(',');
        newline(depth + 1);
        appendEscaped(out_, member.key());
        out_.append(options_.prettyPrinted ? " : " : ":");
        return write(member.value(), depth + 1);
    }

    bool writeObject(const boost::json::object& object, std::size_t depth)
    {
        out_.push_back('{');
        if (options_.sortedKeys && object.size() > 1) {
            std::vector<const boost::json::key_value_pair*> members;
            members.reserve(object.size());
            for (const auto& member : object)
                members.push_back(&member);
            std::sort(members.begin(), members.end(),
                [](const auto* left, const auto* right) { return left->key() < right->key(); });
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (!writeMember(*members[i], i == 0, depth))
                    return false;
            }
        } else {
            bool first = true;
            for (const auto& member : object) {
                if (!writeMember(member, first, depth))
                    return false;
                first = false;
            }
        }
        if (!object.empty())
            newline(depth);
        out_.push_back('}');
        return true;
    }

    std::string& out_;
    JSONWriter::Options options_;
};

} // namespace

JSONWriter::Problem JSONWriter::problem(const boost::json::value& value, std::size_t depth, double* number)
{
    switch (value.kind()) {
    case boost::json::kind::double_:
        if (std::isfinite(value.get_double()))
            return Problem::none;
        if (number)
            *number = value.get_double();
        return Problem::nonFiniteNumber;
    case boost::json::kind::array:
        if (depth == 0)
            return Problem::tooDeep;
        for (const auto& element : value.get_array()) {
            if (const auto found = problem(element, depth - 1, number); found != Problem::none)
                return found;
        }
        return Problem::none;
    case boost::json::kind::object:
        if (depth == 0)
            return Problem::tooDeep;
        for (const auto& member : value.get_object()) {
            if (const auto found = problem(member.value(), depth - 1, number); found != Problem::none)
                return found;
        }
        return Problem::none;
    default:
        return Problem::none;
    }
}

bool JSONWriter::append(std::string& out, const boost::json::value& value, Options options)
{
    return Writer(out, options).write(value, 0);
}

std::optional<std::string> JSONWriter::write(const boost::json::value& value, Options options)
{
    std::string out;
    if (!append(out, value, options))
        return std::nullopt;
    return out;
}

} // namespace foundation
