#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/complex/LoadableViewState.h"
#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "viewengine/actions/Action.h"
#include "viewengine/node/Variation.h"

namespace vitrane::core {

// The settings of a personalised-compare node. Read leniently key by key (a missing, null or
// mistyped key keeps its default); only a payload that is not a JSON object fails. All five keys
// are always written, in declaration order. Read from a node (decodedGeneralData), the variations
// are the node's own.
struct PersonalizedCompareData {
    // The manager asks no server and shows `mockStateValue` with a fixed link.
    bool mockState = false;
    LoadableViewState mockStateValue = LoadableViewState::ready;
    // The environment key the view publishes the selected device under; none when empty.
    std::string selectionProperty;
    std::vector<ui::Action> onReceiveSelectionActions;
    std::vector<ui::Variation<PersonalizedCompareData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const PersonalizedCompareData& defaultValue();

    bool operator==(const PersonalizedCompareData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<PersonalizedCompareData>& coding();
};

} // namespace vitrane::core
