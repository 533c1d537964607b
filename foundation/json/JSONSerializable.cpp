#include "foundation/json/JSONSerializable.h"

#include <cmath>

#include "foundation/json/JSONWriter.h"

namespace foundation {

JSONObjectResult jsonObject(bool value)
{
    return JSONObjectResult::success(boost::json::value(value));
}

JSONObjectResult jsonObject(double value)
{
    // JSON has no form for NaN or the infinities.
    if (!std::isfinite(value))
        return JSONObjectResult::failure(JSONSerializationError::notSerializable);
    return JSONObjectResult::success(boost::json::value(value));
}

JSONObjectResult jsonObject(std::string_view value)
{
    return JSONObjectResult::success(boost::json::value(boost::json::string_view(value.data(), value.size())));
}

JSONObjectResult JSONArray::jsonObject() const
{
    return foundation::jsonObject(array);
}

JSONObjectResult JSONDictionary::jsonObject() const
{
    return detail::textKeyedMapObject(dictionary);
}

JSONDataResult JSONRoot::jsonData() const
{
    return std::visit([](const auto& payload) { return detail::writeCompact(payload.jsonObject()); }, payload_);
}

namespace detail {
JSONDataResult writeCompact(JSONObjectResult object)
{
    if (object.isFailure())
        return JSONDataResult::failure(object.error());
    auto text = JSONWriter::write(object.value());
    if (!text)
        return JSONDataResult::failure(JSONSerializationError::notSerializable);
    return JSONDataResult::success(std::move(*text));
}
} // namespace detail

} // namespace foundation
