#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/complex/LoadableViewState.h"
#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"

namespace vitrane::core {

// The settings of a runtime-URL node. Read leniently key by key (only a payload that is not a JSON
// object fails); all five keys are always written. Read from a node (decodedGeneralData), the
// variations are the node's own.
struct RuntimeURLGeneratorData {
    // When set no request is made: a placeholder link is shown in `mockStateValue`.
    bool mockState = false;
    LoadableViewState mockStateValue = LoadableViewState::ready;
    std::string featureName;
    // The name the link is published under; empty means the node's identifier.
    std::string publishedValueIdentifier;
    std::vector<ui::Variation<RuntimeURLGeneratorData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const RuntimeURLGeneratorData& defaultValue();

    bool operator==(const RuntimeURLGeneratorData&) const = default;
    // Over the fields in declaration order.
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<RuntimeURLGeneratorData>& coding();
};

// The back end's answer to a link request: {"url": text}, read strictly.
struct RuntimeURLGeneratorResponse {
    std::string url;

    bool operator==(const RuntimeURLGeneratorResponse&) const = default;

    static const foundation::coding::RecordCoding<RuntimeURLGeneratorResponse>& coding();
};

} // namespace vitrane::core
