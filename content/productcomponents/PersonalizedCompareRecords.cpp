#include "content/productcomponents/PersonalizedCompareRecords.h"

#include <any>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "content/productcomponents/PersonalizedCompareManager.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

// Nesting is bounded by the parser's depth limit.
std::any anyFromJSON(const boost::json::value& value);

platform::UserInfo userInfoFromObject(const boost::json::object& object)
{
    platform::UserInfo info;
    for (const auto& [key, value] : object)
        info[std::string(key)] = anyFromJSON(value);
    return info;
}

std::any anyFromJSON(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::object:
        return userInfoFromObject(value.get_object());
    case boost::json::kind::array: {
        std::vector<std::any> items;
        items.reserve(value.get_array().size());
        for (const auto& item : value.get_array())
            items.push_back(anyFromJSON(item));
        return items;
    }
    case boost::json::kind::string:
        return std::string(value.get_string());
    case boost::json::kind::int64:
        return value.get_int64();
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::bool_:
        return value.get_bool();
    case boost::json::kind::null:
        break;
    }
    return {};
}

template <typename T> const T* entry(const platform::UserInfo& info, const std::string& key)
{
    const auto found = info.find(key);
    return found == info.end() ? nullptr : std::any_cast<T>(&found->second);
}

} // namespace

const foundation::coding::RecordCoding<CompareUrlResponse>& CompareUrlResponse::coding()
{
    using namespace foundation::coding;
    using R = CompareUrlResponse;
    static const RecordCoding<R> table(required("qrCode", &R::qrCode), required("uuid", &R::uuid));
    return table;
}

const foundation::coding::RecordCoding<PersonalizedComparePollResponse>& PersonalizedComparePollResponse::coding()
{
    using namespace foundation::coding;
    using R = PersonalizedComparePollResponse;
    static const RecordCoding<R> table(required("customSubClassCode", &R::customSubClassCode),
        required("uuid", &R::uuid), required("status", &R::status), required("expiration", &R::expiration),
        required("deviceId", &R::deviceId));
    return table;
}

std::optional<PersonalizedComparePayload> PersonalizedComparePayload::make(const platform::UserInfo& userInfo)
{
    const auto* push = entry<platform::UserInfo>(userInfo, "push");
    if (!push)
        return std::nullopt;
    const auto* category = entry<std::string>(*push, "category");
    if (!category || *category != PersonalizedCompareManager::notificationCategoryIdentifier)
        return std::nullopt;
    const auto* device = entry<std::string>(*push, "customSubClassCode");
    const auto* uuid = entry<std::string>(*push, "uuid");
    if (!device || !uuid)
        return std::nullopt;
    return PersonalizedComparePayload{*uuid, *device};
}

std::optional<platform::UserInfo> userInfoFromJSON(std::string_view text)
{
    boost::system::error_code error;
    boost::json::parse_options options;
    options.max_depth = foundation::coding::DecodeOptions{}.maxDepth;
    const auto value = boost::json::parse(boost::json::string_view(text.data(), text.size()), error, {}, options);
    if (error || !value.is_object())
        return std::nullopt;
    return userInfoFromObject(value.get_object());
}

} // namespace vitrane::core
