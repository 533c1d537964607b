#pragma once

#include <optional>

#include "platform/ui/graphics/Transition.h"
#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// How the node's view comes and goes: its transitions, combined in list order, each with the
// animation it names (none of its own when that is inherited). Nothing without transitions.
class TransitionModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 14;
    using QVModifier::QVModifier;

    std::optional<platform::ui::Transition> transition() const;
    bool isApplicable() const override { return transition().has_value(); }
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Gives the node's view its `viewId` as identity, so a changed id makes it a new view.
class ViewIdModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 17;
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Matches the node's view with the page's other views of the same `namespaceID` (as source,
// anchored at the centre), in the namespace the page's store holds. Nothing while the store holds
// no namespace of the runtime.
class NamespaceModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 20;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
