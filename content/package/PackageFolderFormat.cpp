#include "content/package/PackageFolderFormat.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "content/files/JSONCoding.h"
#include "content/pages/LocalPersistentPageData.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

using foundation::AnyError;

namespace {

// The platform's general parser: only an object or an array at the top level.
foundation::Result<boost::json::value, AnyError> parseContainer(std::string_view text)
{
    using Outcome = foundation::Result<boost::json::value, AnyError>;
    auto value = foundation::coding::decode<boost::json::value>(text);
    if (value.isFailure())
        return Outcome::failure(AnyError(value.error()));
    if (!value.value().is_object() && !value.value().is_array())
        return Outcome::failure(
            AnyError(foundation::coding::CodingError{.kind = foundation::coding::CodingError::Kind::dataCorrupted,
                .codingPath = {},
                .debugDescription
                = "The given data was not valid JSON: the top level is neither an object nor an array."}));
    return Outcome::success(std::move(value.value()));
}

std::string compact(const boost::json::value& value)
{
    auto text = foundation::coding::encode(value);
    // Values read from JSON always write back.
    return text.isSuccess() ? std::move(text.value()) : std::string("{}");
}

} // namespace

foundation::Result<std::map<std::string, std::string>, AnyError> parsePackageStrings(std::string_view text)
{
    using Outcome = foundation::Result<std::map<std::string, std::string>, AnyError>;
    auto value = parseContainer(text);
    if (value.isFailure())
        return Outcome::failure(value.error());
    std::map<std::string, std::string> strings;
    const auto* object = value.value().if_object();
    if (!object)
        return Outcome::success({});
    for (const auto& [key, entry] : *object) {
        const auto* string = entry.if_string();
        if (!string)
            return Outcome::success({});
        strings[std::string(key)] = std::string(*string);
    }
    return Outcome::success(std::move(strings));
}

std::string packageStringsText(const std::map<std::string, std::string>& strings)
{
    auto text = foundation::coding::encode(strings);
    return text.isSuccess() ? std::move(text.value()) : std::string("{}");
}

foundation::Result<boost::json::object, AnyError> parsePackagePropertiesObject(std::string_view text)
{
    using Outcome = foundation::Result<boost::json::object, AnyError>;
    auto value = parseContainer(text);
    if (value.isFailure())
        return Outcome::failure(value.error());
    if (auto* object = value.value().if_object())
        return Outcome::success(std::move(*object));
    return Outcome::success({});
}

std::optional<std::string> packageDataText(const boost::json::object& properties)
{
    const auto* entry = properties.if_contains(packageDataKey);
    if (!entry || !entry->is_string())
        return std::nullopt;
    return std::string(entry->get_string());
}

std::string packagePropertiesText(boost::json::object properties, const std::optional<std::string>& packageData)
{
    if (packageData)
        properties[packageDataKey] = boost::json::string(*packageData);
    return compact(boost::json::value(std::move(properties)));
}

std::string pageIdentifiersText(std::vector<foundation::UUID> identifiers)
{
    sortDescending(identifiers);
    auto text = encodeJSON(identifiers);
    return text.isSuccess() ? std::move(text.value()) : std::string("[]");
}

foundation::Result<std::vector<foundation::UUID>, AnyError> parsePageIdentifiers(std::string_view text)
{
    using Outcome = foundation::Result<std::vector<foundation::UUID>, AnyError>;
    auto identifiers = decodeJSON<std::vector<foundation::UUID>>(text);
    if (identifiers.isFailure())
        return Outcome::failure(AnyError(identifiers.error()));
    return Outcome::success(std::move(identifiers.value()));
}

bool isSafeLocaleIdentifier(std::string_view identifier)
{
    if (identifier.empty() || identifier.find("..") != std::string_view::npos)
        return false;
    for (const char c : identifier) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '@' || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace vitrane::core
