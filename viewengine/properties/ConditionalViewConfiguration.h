#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/conditions/ConditionExpression.h"

namespace vitrane::ui {

class ViewData;

// One branch of a conditional node: its label, its condition (without one it is never chosen)
// and the subtree it shows.
struct ConditionalViewData {
    std::string name;
    std::optional<ConditionExpression> condition;
    std::shared_ptr<ViewData> viewData;

    // The text of the node's identifier; empty without a node.
    std::string id() const;

    // Names, conditions by their texts and nodes (the same object, or equal once nodes compare).
    bool operator==(const ConditionalViewData& other) const;
    // The condition's text and the node's identifier.
    std::size_t hashValue() const;

    // "viewData" is required (null for no node); "name" and "condition" fall back to empty and
    // absent. The condition is written only when present.
    static const foundation::coding::RecordCoding<ConditionalViewData>& coding();
};

// The branches of a conditional node: if, else if..., else.
struct ConditionalViewConfiguration {
    ConditionalViewData mainIfConditionData;
    std::vector<ConditionalViewData> additionalConditionsData;
    ConditionalViewData elseCaseData;

    static const ConditionalViewConfiguration& defaultValue();

    // The branches in the order they are tried: main, the additional ones, else.
    std::vector<const ConditionalViewData*> allConditionsData() const;
    // The nodes of those branches that have one, in the same order.
    std::vector<std::shared_ptr<ViewData>> allViewData() const;

    bool operator==(const ConditionalViewConfiguration&) const = default;
    std::size_t hashValue() const;

    // Strict: all three keys required; one failing branch fails the whole configuration.
    static const foundation::coding::RecordCoding<ConditionalViewConfiguration>& coding();
};

} // namespace vitrane::ui
