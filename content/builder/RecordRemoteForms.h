#pragma once

// What the component, page and package forms share in applying the server's answers. Internal to
// the builder topic's sources.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/builder/RemoteForms.h"
#include "content/builder/ServerDateFormatter.h"
#include "foundation/coding/Coding.h"
#include "foundation/core/Result.h"
#include <boost/json/object.hpp>

namespace vitrane::core::remote {

inline constexpr foundation::coding::DecodeOptions decoding{.dates = foundation::coding::DateStrategy::iso8601};
inline constexpr foundation::coding::EncodeOptions encoding{.dates = foundation::coding::DateStrategy::iso8601};

// The texts that are UUIDs, in order.
inline std::vector<foundation::UUID> identifiers(const std::vector<std::string>& texts)
{
    std::vector<foundation::UUID> result;
    for (const auto& text : texts)
        if (auto identifier = foundation::UUID::fromString(text))
            result.push_back(*identifier);
    return result;
}

// The internal properties' object when the text is JSON whose top level is an object; nothing
// otherwise (no error: the server may send anything there).
inline std::optional<boost::json::object> internalObject(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto value = foundation::coding::decode<boost::json::value>(*text);
    if (value.isFailure() || !value.value().is_object())
        return std::nullopt;
    return std::move(value.value().as_object());
}

// The compact JSON text of a properties object; nothing when it cannot be written.
inline std::optional<std::string> propertiesText(const boost::json::object& properties)
{
    auto text = foundation::coding::encode(properties, encoding);
    if (text.isFailure())
        return std::nullopt;
    return std::move(text.value());
}

// The compact text of a component's or a page's form with the record's properties written into it;
// nothing when either cannot be written.
inline std::optional<std::string> encodedForm(RecordRemoteEncodedData form, const boost::json::object& properties)
{
    auto internal = propertiesText(properties);
    if (!internal)
        return std::nullopt;
    form.internalProperties = std::move(*internal);
    auto text = foundation::coding::encode(form, encoding);
    if (text.isFailure())
        return std::nullopt;
    return std::move(text.value());
}

inline std::optional<ServerDateFormatter::Date> serverDate(const std::string& text)
{
    return serverDateFormatter().date(text);
}

} // namespace vitrane::core::remote
