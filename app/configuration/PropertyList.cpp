#include "app/configuration/PropertyList.h"

#include <plist/plist.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "foundation/utilities/PropertyListBytes.h"
#include "platform/support/UTF8.h"

namespace vitrane::app {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// A text libplist keeps whole: no NUL (it keeps texts as C strings) and UTF-8 (a binary list's
// "ASCII" string may hold any byte, which the library writes back as UTF-16 cut at the first
// byte that is no UTF-8).
bool keepsWhole(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && platform::isValidUTF8(text);
}

// A date node's value to the nearest microsecond, whole seconds rounded down. libplist keeps the
// seconds since 2001 as a double, but its getter cuts the microseconds (a date it wrote itself
// would read back a microsecond early) and cuts a date before 2001 toward zero, so the double is
// taken from the node's own binary form: a lone date object, "3" and eight big-endian bytes.
std::optional<PropertyListDate> dateOf(plist_t node)
{
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    const std::unique_ptr<char, void (*)(char*)> written(bytes, plist_to_bin_free);
    constexpr std::size_t object = 8; // after "bplist00"
    if (!bytes || length < object + 9 || static_cast<unsigned char>(bytes[object]) != 0x33)
        return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i <= 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[object + i]);
    const double microseconds = std::round(std::bit_cast<double>(bits) * 1e6);
    constexpr double perSecond = 1e6;
    if (!(microseconds >= std::numeric_limits<std::int32_t>::min() * perSecond
            && microseconds < (std::numeric_limits<std::int32_t>::max() + 1.0) * perSecond))
        return std::nullopt;
    const auto total = static_cast<std::int64_t>(microseconds);
    auto seconds = total / 1'000'000;
    auto rest = total % 1'000'000;
    if (rest < 0) {
        rest += 1'000'000;
        --seconds;
    }
    return PropertyListDate{static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(rest)};
}

// Deeper lists than this are refused: the reader recurses, and a hostile list must not exhaust the stack.
constexpr int maximumDepth = 256;

std::optional<PropertyListValue> fromNode(plist_t node, int depth)
{
    if (!node || depth > maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyListValue(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PropertyListValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyListValue(value);
    }
    case PLIST_STRING: {
        // Read by its length: the library's copying reader stops the process on a NUL byte, which
        // an XML list can hold. Such a string, or one that is no UTF-8, is no text of ours, and
        // the list is refused.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string value(text ? text : "", text ? length : 0);
        if (!keepsWhole(value))
            return std::nullopt;
        return PropertyListValue(std::move(value));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        PropertyListValue::Data value(bytes, bytes + (bytes ? length : 0));
        free(bytes); // NOLINT: allocated by libplist
        return PropertyListValue(std::move(value));
    }
    case PLIST_DATE: {
        // Whole seconds in 32 bits from the 2001 origin (about 1933 to 2069): a date beyond
        // them, or no number at all, cannot be kept, and the list is refused rather than read
        // with another date.
        const auto date = dateOf(node);
        if (!date)
            return std::nullopt;
        return PropertyListValue(*date);
    }
    case PLIST_ARRAY: {
        PropertyListValue::Array array;
        const auto size = plist_array_get_size(node);
        array.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return PropertyListValue(std::move(array));
    }
    case PLIST_DICT: {
        PropertyListValue::Dictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        bool ok = true;
        while (true) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                free(key); // NOLINT: allocated by libplist
                break;
            }
            auto item = key && keepsWhole(key) ? fromNode(value, depth + 1) : std::nullopt;
            if (item)
                dictionary.insert_or_assign(key, std::move(*item));
            else
                ok = false;
            free(key); // NOLINT: allocated by libplist
            if (!ok)
                break;
        }
        free(iterator); // NOLINT: allocated by libplist
        if (!ok)
            return std::nullopt;
        return PropertyListValue(std::move(dictionary));
    }
    default:
        // Keyed-archive identifiers and keys outside a dictionary are no configuration values.
        return std::nullopt;
    }
}

PlistPtr toNode(const PropertyListValue& value, int depth)
{
    if (depth > maximumDepth)
        return nullptr;
    struct Visitor {
        int depth;
        PlistPtr operator()(PropertyListValue::Null) const { return nullptr; }
        PlistPtr operator()(bool value) const { return PlistPtr(plist_new_bool(value ? 1 : 0)); }
        PlistPtr operator()(std::int64_t value) const
        {
            return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value)));
        }
        PlistPtr operator()(double value) const { return PlistPtr(plist_new_real(value)); }
        PlistPtr operator()(const std::string& value) const
        {
            if (!keepsWhole(value))
                return nullptr;
            return PlistPtr(plist_new_string(value.c_str()));
        }
        PlistPtr operator()(const PropertyListValue::Data& value) const
        {
            return PlistPtr(plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));
        }
        PlistPtr operator()(const PropertyListDate& value) const
        {
            return PlistPtr(plist_new_date(value.seconds, value.microseconds));
        }
        PlistPtr operator()(const PropertyListValue::Array& value) const
        {
            PlistPtr array(plist_new_array());
            for (const auto& item : value) {
                auto node = toNode(item, depth + 1);
                if (!node)
                    return nullptr;
                plist_array_append_item(array.get(), node.release());
            }
            return array;
        }
        PlistPtr operator()(const PropertyListValue::Dictionary& value) const
        {
            PlistPtr dictionary(plist_new_dict());
            for (const auto& [key, item] : value) {
                if (!keepsWhole(key))
                    return nullptr;
                auto node = toNode(item, depth + 1);
                if (!node)
                    return nullptr;
                plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
            }
            return dictionary;
        }
    };
    return std::visit(Visitor{depth}, value.storage());
}

} // namespace

bool operator==(const PropertyListValue& a, const PropertyListValue& b)
{
    if (const auto* x = a.get<double>()) {
        const auto* y = b.get<double>();
        return y && ((std::isnan(*x) && std::isnan(*y)) || *x == *y);
    }
    return a.storage_ == b.storage_;
}

std::optional<PropertyListValue> readPropertyList(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // libplist would cut a binary list's text at a NUL without a word.
    if (foundation::binaryPropertyListHoldsNul(bytes))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root)
        return std::nullopt;
    return fromNode(root.get(), 0);
}

std::optional<PropertyListValue> readPropertyList(std::string_view bytes)
{
    return readPropertyList(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> binaryPropertyList(const PropertyListValue& value)
{
    auto root = toNode(value, 0);
    if (!root)
        return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    return result;
}

std::optional<std::string> xmlPropertyList(const PropertyListValue& value)
{
    auto root = toNode(value, 0);
    if (!root)
        return std::nullopt;
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    if (!text)
        return std::nullopt;
    std::string result(text, length);
    plist_to_xml_free(text);
    return foundation::withoutDocumentType(std::move(result));
}

} // namespace vitrane::app
