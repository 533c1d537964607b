// The content status model's outside input (the first byte picks): '0' the server's status answer,
// '1' a saved map (any JSON object as the defaults would hold it). What reads is compared and
// saved, and the saved form reads back equal.
#include <boost/json.hpp>

#include <cmath>
#include <set>

#include "app/session/ContentStatusMap.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/JSONParsing.h"

namespace {

using vitrane::app::ContentStatusMap;

void checkSavedRoundTrip(const ContentStatusMap::Map& map)
{
    const ContentStatusMap status(map);
    const auto saved = status.savedForm();
    fuzz::check(saved.size() == map.size(), "one saved entry per kind");
    fuzz::check(
        ContentStatusMap::fromSavedForm(platform::DefaultsValue(saved)) == map, "the saved map reads back equal");
}

void checkDifferences(const ContentStatusMap::Map& server, const ContentStatusMap::Map& device)
{
    const auto differing = ContentStatusMap(device).differingAssets(server);
    std::set<vitrane::app::ContentAssetID> seen;
    for (const auto asset : differing) {
        fuzz::check(seen.insert(asset).second, "each kind listed once");
        const auto token = server.find(asset);
        fuzz::check(token != server.end(), "only kinds of the answer differ");
        fuzz::check(token->second != "1", "a token of 1 never differs");
        const auto known = device.find(asset);
        fuzz::check(known == device.end() || known->second != token->second, "equal tokens agree");
    }
}

// A JSON value as the defaults store holds it.
std::optional<platform::DefaultsValue> defaultsValue(const boost::json::value& value, int depth)
{
    if (depth > 8)
        return std::nullopt;
    switch (value.kind()) {
    case boost::json::kind::bool_:
        return platform::DefaultsValue(value.get_bool());
    case boost::json::kind::int64:
        return platform::DefaultsValue(value.get_int64());
    case boost::json::kind::uint64:
        return platform::DefaultsValue(static_cast<double>(value.get_uint64()));
    case boost::json::kind::double_:
        return platform::DefaultsValue(value.get_double());
    case boost::json::kind::string:
        return platform::DefaultsValue(std::string(value.get_string()));
    case boost::json::kind::array: {
        platform::DefaultsValue::Array array;
        for (const auto& item : value.get_array()) {
            if (auto converted = defaultsValue(item, depth + 1))
                array.push_back(std::move(*converted));
        }
        return platform::DefaultsValue(std::move(array));
    }
    case boost::json::kind::object: {
        platform::DefaultsValue::Dictionary dictionary;
        for (const auto& [key, item] : value.get_object()) {
            if (auto converted = defaultsValue(item, depth + 1))
                dictionary.insert_or_assign(std::string(key), std::move(*converted));
        }
        return platform::DefaultsValue(std::move(dictionary));
    }
    case boost::json::kind::null:
        break;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto body = fuzz::text(data + 1, size - 1);
    if (data[0] == '0') {
        const auto answer = vitrane::app::readContentStatusAnswer(body);
        if (answer.isFailure())
            return 0;
        checkSavedRoundTrip(answer.value());
        checkDifferences(answer.value(), {});
        checkDifferences(answer.value(), answer.value());
        fuzz::check(
            ContentStatusMap(answer.value()).differingAssets(answer.value()).empty(), "a map agrees with itself");
    } else if (data[0] == '1') {
        boost::json::error_code error;
        const auto value = platform::parseJSON(body, error, {}, 64);
        if (error)
            return 0;
        const auto map = ContentStatusMap::fromSavedForm(defaultsValue(value, 0));
        checkSavedRoundTrip(map);
        checkDifferences(map, map);
    }
    return 0;
}
