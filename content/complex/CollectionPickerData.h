#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "viewengine/actions/Action.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::core {

// The state an option of a collection picker is drawn in.
enum class CollectionPickerState { normal, selected, disabled };
constexpr auto rawValues(CollectionPickerState)
{
    using S = CollectionPickerState;
    return foundation::rawValueTable<S>({{S::normal, "normal"}, {S::selected, "selected"}, {S::disabled, "disabled"}});
}

// Content bindings chosen by the picker itself, or devices that also follow the selected device.
enum class CollectionPickerType { custom, devicePicker };
constexpr auto rawValues(CollectionPickerType)
{
    using T = CollectionPickerType;
    return foundation::rawValueTable<T>({{T::custom, "Custom"}, {T::devicePicker, "Device Picker"}});
}

// A grid of cells or a vertical list of toggles.
enum class CollectionPickerStyle { grid, menu };
constexpr auto rawValues(CollectionPickerStyle)
{
    using S = CollectionPickerStyle;
    return foundation::rawValueTable<S>({{S::grid, "Grid"}, {S::menu, "Menu"}});
}

// The settings of a collection picker node. Decoding falls back key by key to the default record
// (a list with one bad element reads as empty); only a payload that is not a JSON object fails.
// Every field is written, in declaration order.
struct CollectionPickerData {
    std::string collectionIdentifier;
    std::string sortOrderIdentifier;
    bool usesRowMajorOrder = true;
    std::int64_t countPerRow = 2;
    double columnSpacing = 8;
    double rowSpacing = 8;
    ui::PaddingInfo gridPadding;
    CollectionPickerType pickerType = CollectionPickerType::custom;
    bool disableForCurrentDevice = true;
    CollectionPickerStyle pickerStyle = CollectionPickerStyle::grid;
    bool isLazyGrid = true;
    std::string selectionProperty;
    std::vector<ui::Action> onSelectionActions;
    // Carried along (read, compared and written back); nothing else reads them.
    bool mockState = false;
    CollectionPickerState mockedState = CollectionPickerState::normal;
    ui::CompositeCondition disableOptionCondition = ui::CompositeCondition::defaultValue();
    std::string disableOptionConditionName;
    std::vector<ui::Variation<CollectionPickerData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const CollectionPickerData& defaultValue();

    // Field by field in declaration order; the condition by its joiner and text.
    bool operator==(const CollectionPickerData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<CollectionPickerData>& coding();
};

} // namespace vitrane::core
