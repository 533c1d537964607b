#pragma once

#include <string>

#include "foundation/coding/Codable.h"
#include "viewengine/conditions/CompositeCondition.h"

namespace vitrane::ui {

// What a context node hands down to its descendants: the name of a published value and a named
// condition that disables picker options.
struct ViewContext {
    struct ConditionContainer {
        std::string conditionName;
        CompositeCondition condition = CompositeCondition::defaultValue();

        bool operator==(const ConditionContainer&) const = default;

        // Strict: both keys required; always written.
        static const foundation::coding::RecordCoding<ConditionContainer>& coding();
    };

    std::string publishedValueName;
    ConditionContainer disablePickerOptionCondition;

    static const ViewContext& defaultValue();

    bool operator==(const ViewContext&) const = default;

    // Strict: both keys required, so a context that lacks one is refused whole; always written.
    static const foundation::coding::RecordCoding<ViewContext>& coding();
};

} // namespace vitrane::ui
