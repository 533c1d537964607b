#pragma once

#include <chrono>
#include <map>
#include <utility>

#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/properties/PointInfo.h"

namespace vitrane::ui {

// Where a node's view is, as its view reports it for the selection overlay; two reports are the same
// when they are of one node and made at one moment.
struct ViewBoundsPreferenceData {
    foundation::UUID id;
    platform::ui::Rect bounds;
    PointInfo offset;
    std::chrono::system_clock::time_point timestamp = std::chrono::system_clock::now();

    bool operator==(const ViewBoundsPreferenceData& other) const
    {
        return id == other.id && timestamp == other.timestamp;
    }
};

// The bounds every node's view reports, by node; of two reports of one node the later subtree's wins.
struct ViewBoundsPreferenceKey {
    using Value = std::map<foundation::UUID, ViewBoundsPreferenceData>;
    static constexpr const char* name = "viewBounds";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next)
    {
        for (auto& [id, record] : next)
            value.insert_or_assign(id, std::move(record));
    }
};

} // namespace vitrane::ui
