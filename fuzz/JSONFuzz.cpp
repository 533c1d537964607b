// The JSON helpers: whatever JSON::object() reads is written and reads back
// the same; removing, redacting and key paths cope with any document.
#include <string>
#include <vector>

#include "foundation/json/JSON.h"
#include "foundation/json/JSONWriter.h"
#include "fuzz/FuzzSupport.h"

namespace {

using foundation::JSON;
using foundation::JSONWriter;

void checkWrittenReadsBack(const boost::json::value& value, JSONWriter::Options options)
{
    const auto written = JSONWriter::write(value, options);
    fuzz::check(written.has_value(), "what JSON::object() reads can be written");
    const auto read = JSON::object(*written);
    fuzz::check(read.has_value(), "what is written reads");
    fuzz::check(fuzz::sameJSON(*read, value), "what is written reads back the same");
}

// The keys of the document's top object, to remove, redact and follow.
std::vector<std::string> someKeys(const boost::json::value& value)
{
    std::vector<std::string> keys;
    if (const auto* object = value.if_object()) {
        for (const auto& member : *object) {
            keys.emplace_back(member.key());
            if (keys.size() == 3)
                break;
        }
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = JSON::object(std::span<const std::uint8_t>(data, size));
    if (!value)
        return 0;
    checkWrittenReadsBack(*value, {});
    checkWrittenReadsBack(*value, {.prettyPrinted = true, .sortedKeys = true});
    if (value->is_array() || value->is_object()) {
        fuzz::check(JSON::isValidJSONObject(*value), "a read list or object is valid");
        fuzz::check(JSON::string(*value).has_value() && JSON::prettyString(*value).has_value(),
            "a read list or object has a text");
    }

    const auto keys = someKeys(*value);
    const auto removed = JSON::removing(keys, *value);
    if (const auto* object = removed.if_object()) {
        for (const auto& key : keys)
            fuzz::check(!object->contains(key), "removed keys are gone");
    }
    const auto redacted = JSON::redacting(keys, *value, "<redacted>");
    fuzz::check(JSONWriter::write(redacted).has_value(), "a redacted document is written");
    if (const auto* object = value->if_object()) {
        for (const auto& key : keys) {
            fuzz::check(JSON::value(*object, key) != nullptr || key.find('.') != std::string::npos,
                "a top key without dots is found by its path");
            (void)JSON::value(*object, key + ".x");
        }
    }
    return 0;
}
