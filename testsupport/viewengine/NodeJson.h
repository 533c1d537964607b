#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewengine/node/ViewData.h"

// Pieces of page JSON for view tests.
namespace testsupport {

// A node of a kind with extra properties (JSON members, comma-separated) and children.
inline std::string nodeJson(
    const std::string& kind, const std::string& properties, const std::vector<std::string>& children = {})
{
    std::string json = R"({"viewType": ")" + kind + R"(")";
    if (!properties.empty())
        json += ", " + properties;
    json += R"(, "views": [)";
    for (std::size_t i = 0; i < children.size(); ++i)
        json += (i ? ", " : "") + children[i];
    return json + "]}";
}

// A variation whose condition always (or never) holds, with the given node as its data.
inline std::string variationJson(bool holds, const std::string& data)
{
    return std::string(R"({"name": "v", "condition": {"type": 0, "data": {"type": ")") + (holds ? "any" : "never")
        + R"(", "comparator": {"none": {}}, "value": ""}}, "data": )" + data + "}";
}

// A tree read from JSON; a failure fails the test and gives a blank node.
inline std::shared_ptr<vitrane::ui::ViewData> decodedNode(const std::string& json)
{
    auto decoded = vitrane::ui::ViewData::decodeTree(json);
    EXPECT_TRUE(decoded.isSuccess()) << json;
    return decoded.isSuccess() ? decoded.value() : std::make_shared<vitrane::ui::ViewData>();
}

} // namespace testsupport
