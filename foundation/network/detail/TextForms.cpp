#include "foundation/network/detail/TextForms.h"

#include "foundation/extensions/Characters.h"

namespace foundation::network::detail {

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string listText(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += quoted(items[i]);
    }
    return out + "]";
}

std::string dictionaryText(const std::vector<HTTPHeaderField>& fields)
{
    if (fields.empty())
        return "[:]";
    std::string out = "[";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += quoted(fields[i].name) + ": " + quoted(fields[i].value);
    }
    return out + "]";
}

std::string utf8Text(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char32_t scalar : scalars(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        appendUTF8(out, scalar);
    return out;
}

} // namespace foundation::network::detail
