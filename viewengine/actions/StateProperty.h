#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/ActionData.h"
#include "viewengine/actions/FrameProperty.h"
#include "viewengine/actions/OffsetProperty.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/provider/StateProperties.h"

namespace vitrane::ui {

// Which kind of state a record carries. Only two readers look at it: the corner-radius and
// scroll-axes resolutions use `data` only for `data` records, the content provider uses
// `entryIdentifier` only for `binding` records.
enum class StatePropertyType {
    selection,
    selectedDate,
    isVisible,
    sliderValue,
    stepperValue,
    text,
    selectionKey,
    offset,
    frame,
    data,
    binding,
};

constexpr auto rawValues(StatePropertyType)
{
    using T = StatePropertyType;
    return foundation::rawValueTable<T>({{T::selection, "selection"}, {T::selectedDate, "selectedDate"},
        {T::isVisible, "isVisible"}, {T::sliderValue, "sliderValue"}, {T::stepperValue, "stepperValue"},
        {T::text, "text"}, {T::selectionKey, "selectionKey"}, {T::offset, "offset"}, {T::frame, "frame"},
        {T::data, "data"}, {T::binding, "binding"}});
}

// 1 January 2000, 12:00 in the device's current time zone; the Unix epoch should that date not
// be expressible.
std::chrono::system_clock::time_point defaultSelectedDate();

// The runtime state of one view node: what its control edits, a few flags, geometry, the
// overrides of its own properties (`data`) and the animation that shows a change of this state.
// Records are shared by reference (std::shared_ptr) between a node, the page store and the
// set-data action that installed them, and are never copied on those roads; changing a field
// announces nothing.
class StateProperty {
public:
    StatePropertyType type = StatePropertyType::data;
    std::int64_t selection = 0;
    std::chrono::system_clock::time_point selectedDate = defaultSelectedDate();
    bool isVisible = true;
    bool isModalPresented = false;
    double sliderValue = 0;
    double stepperValue = 0;
    std::string text;
    std::string selectionKey;
    OffsetProperty offset{0, 0};
    FrameProperty frame;
    ActionData data;
    AnimationInfo animationInfo;
    std::optional<std::string> entryIdentifier;
    bool isPlaying = false;
    double zIndexValue = 0;

    // A record is equal to itself at once (also with a NaN slider); otherwise field by field.
    bool operator==(const StateProperty& other) const;
    std::size_t hashValue() const;

    // "type" is required (a missing or unknown type fails the record); every other key falls
    // back on its own. Everything is written, "entryIdentifier" only when set.
    static const foundation::coding::RecordCoding<StateProperty>& coding();
};

// Two shared records are equal when they are the same object or hold equal values.
bool sameState(const std::shared_ptr<StateProperty>& a, const std::shared_ptr<StateProperty>& b);

// The first entry, in the dictionary's order, stored under one of the view tags.
std::shared_ptr<StateProperty> firstStatePropertyEntry(
    const std::vector<std::string>& viewTags, const StateProperties& properties);

// A node's record in a dictionary: the entry under its own state key, else the first entry
// under one of its view tags, else none.
std::shared_ptr<StateProperty> statePropertyEntry(
    std::string_view statePropertyKey, const std::vector<std::string>& viewTags, const StateProperties& properties);

} // namespace vitrane::ui
