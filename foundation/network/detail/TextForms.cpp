#include "foundation/network/detail/TextForms.h"

#include "foundation/extensions/Characters.h"

namespace foundation::network::detail {

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts[i];
    }
    return out;
}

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
    std::vector<std::string> quotedItems;
    quotedItems.reserve(items.size());
    for (const auto& item : items)
        quotedItems.push_back(detail::quoted(item));
    return "[" + joined(quotedItems, ", ") + "]";
}

std::string dictionaryText(const std::vector<HTTPHeaderField>& fields)
{
    if (fields.empty())
        return "[:]";
    std::vector<std::string> entries;
    entries.reserve(fields.size());
    for (const auto& field : fields)
        entries.push_back(detail::quoted(field.name) + ": " + detail::quoted(field.value));
    return "[" + joined(entries, ", ") + "]";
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
