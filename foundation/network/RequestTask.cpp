#include "foundation/network/RequestTask.h"

#include <algorithm>

#include <boost/json/value.hpp>

namespace foundation::network {

namespace {

// Pairs every element of one list with a distinct equal element of the other, in any order.
template <typename T, typename Equal> bool sameElementsInAnyOrder(const T& left, const T& right, Equal equal)
{
    if (left.size() != right.size())
        return false;
    std::vector<bool> used(right.size(), false);
    for (const auto& element : left) {
        bool matched = false;
        for (std::size_t i = 0; i < right.size() && !matched; ++i) {
            if (!used[i] && equal(element, right[i]))
                used[i] = matched = true;
        }
        if (!matched)
            return false;
    }
    return true;
}

bool sameValue(const boost::json::value& left, const boost::json::value& right);

bool sameObject(const boost::json::object& left, const boost::json::object& right)
{
    return left.size() == right.size() && std::all_of(left.begin(), left.end(), [&](const auto& member) {
        const auto* other = right.if_contains(member.key());
        return other && sameValue(member.value(), *other);
    });
}

double numberValue(const boost::json::value& number)
{
    if (const auto* integer = number.if_int64())
        return static_cast<double>(*integer);
    if (const auto* unsignedInteger = number.if_uint64())
        return static_cast<double>(*unsignedInteger);
    return number.get_double();
}

// Parameter values are equal when they read the same: a whole number written as 3 or 3.0,
// lists in any order, objects key by key.
bool sameValue(const boost::json::value& left, const boost::json::value& right)
{
    if (const auto* list = left.if_array())
        return right.is_array() && sameElementsInAnyOrder(*list, right.get_array(), sameValue);
    if (const auto* object = left.if_object())
        return right.is_object() && sameObject(*object, right.get_object());
    if (left.is_number() && right.is_number() && left.is_double() != right.is_double())
        return numberValue(left) == numberValue(right);
    return left == right;
}

bool sameParameters(const Parameters& left, const Parameters& right)
{
    return sameObject(left.object(), right.object());
}

bool sameParts(const std::vector<MultipartFormData>& left, const std::vector<MultipartFormData>& right)
{
    return sameElementsInAnyOrder(left, right, std::equal_to<>());
}

} // namespace

bool RequestTask::operator==(const RequestTask& other) const
{
    if (value().index() != other.value().index())
        return false;
    return std::visit(
        [&](const auto& left) {
            using Case = std::decay_t<decltype(left)>;
            const auto& right = *other.as<Case>();
            if constexpr (std::is_same_v<Case, RequestData> || std::is_same_v<Case, UploadData>) {
                return left.data == right.data;
            } else if constexpr (std::is_same_v<Case,
                                     RequestJSONEncodable> || std::is_same_v<Case, RequestCustomJSONEncodable>) {
                return false;
            } else if constexpr (std::is_same_v<Case, UploadFile>) {
                return left.file == right.file;
            } else if constexpr (std::is_same_v<Case, Download>) {
                return left.downloadLocation == right.downloadLocation;
            } else if constexpr (std::is_same_v<Case, MultipartUpload>) {
                return sameParts(left.parts, right.parts);
            } else if constexpr (std::is_same_v<Case, MultipartCompositeUpload>) {
                return sameParts(left.parts, right.parts) && left.urlParameters == right.urlParameters;
            } else if constexpr (std::is_same_v<Case, RequestParameters>) {
                return sameParameters(left.parameters, right.parameters) && left.encoding == right.encoding;
            } else if constexpr (std::is_same_v<Case, RequestCompositeData>) {
                return sameParameters(left.urlParameters, right.urlParameters) && left.bodyData == right.bodyData;
            } else if constexpr (std::is_same_v<Case, RequestCompositeParameters>) {
                return sameParameters(left.bodyParameters, right.bodyParameters)
                    && left.bodyEncoding == right.bodyEncoding
                    && sameParameters(left.urlParameters, right.urlParameters);
            } else {
                return true;
            }
        },
        value());
}

} // namespace foundation::network
