#include "foundation/network/HTTPHeader.h"

#include <algorithm>
#include <cstring>

#include "foundation/network/detail/TextForms.h"

namespace foundation::network {

std::vector<HTTPHeader> HTTPHeader::customHeaders(const std::map<std::string, std::string>& fields)
{
    std::vector<HTTPHeader> headers;
    headers.reserve(fields.size());
    for (const auto& [key, value] : fields)
        headers.push_back(custom(key, value));
    return headers;
}

std::vector<HTTPHeader> HTTPHeader::defaultHeaders()
{
    return {accept({"application/json"}), contentType("application/json")};
}

std::string HTTPHeader::name() const
{
    switch (kind_) {
    case Kind::contentDisposition:
        return "Content-Disposition";
    case Kind::accept:
        return "Accept";
    case Kind::contentType:
        return "Content-Type";
    case Kind::authorization:
        return "Authorization";
    case Kind::custom:
        return key_;
    }
    return key_;
}

std::string HTTPHeader::value() const
{
    if (kind_ == Kind::accept)
        return detail::joined(values_, ", ");
    return values_.empty() ? std::string() : values_.front();
}

bool headerNamesEqual(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool isValidHeaderField(std::string_view name, std::string_view value)
{
    // RFC 9110 token characters.
    const auto isTokenCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
    };
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter))
        return false;
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace foundation::network
