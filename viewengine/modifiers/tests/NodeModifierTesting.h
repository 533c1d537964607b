#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/description/Primitives.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

// What the tests of the node modifiers share: nodes made by a change, a page whose state property
// governs a node, and what a modifier does to a plain text.
namespace nodemodifiers {

inline std::shared_ptr<vitrane::ui::ViewData> node(const std::function<void(vitrane::ui::ViewData&)>& change = {})
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::text);
    if (change)
        change(*node);
    return node;
}

// Adds a variation whose condition holds (or never holds) and that sets what `change` sets.
inline void addVariation(
    vitrane::ui::ViewData& target, const std::function<void(vitrane::ui::ViewData&)>& change, bool holds = true)
{
    auto variations = target.variations();
    auto data = std::make_shared<vitrane::ui::ViewData>();
    change(*data);
    variations.emplace_back(
        "", holds ? vitrane::ui::Condition::any() : vitrane::ui::Condition::never(), std::move(data));
    target.setVariations(std::move(variations));
}

// A page store; with a change, it holds a state property for the node with the data it sets.
inline std::shared_ptr<vitrane::ui::CompositeSettings> page(
    const vitrane::ui::ViewData& target, const std::function<void(vitrane::ui::ActionData&)>& change = {})
{
    auto settings = vitrane::ui::CompositeSettings::make();
    if (change) {
        auto state = std::make_shared<vitrane::ui::StateProperty>();
        change(state->data);
        settings->stateProperties.emplace(target.statePropertyKey(), std::move(state));
    }
    return settings;
}

inline std::shared_ptr<testsupport::FixedContentProvider> provider(testsupport::FixedContent content = {})
{
    return testsupport::FixedContentProvider::make(std::move(content));
}

inline const platform::ui::View& content()
{
    static const platform::ui::View text = platform::ui::Text("content");
    return text;
}

// The description of what the modifier makes of content(); none when it is left out.
inline std::optional<std::string> applied(const vitrane::ui::QVModifier& modifier)
{
    if (!modifier.isApplicable())
        return std::nullopt;
    return modifier.body(content()).description();
}

inline std::optional<std::string> described(const std::optional<platform::ui::View>& view)
{
    return view ? std::optional<std::string>(view->description()) : std::nullopt;
}

// Makes a modifier of one type for a node, with the page settings where the type takes them.
using Maker = std::function<std::unique_ptr<vitrane::ui::QVModifier>(std::shared_ptr<vitrane::ui::CompositeSettings>,
    std::shared_ptr<vitrane::ui::ViewData>, std::shared_ptr<vitrane::ui::ContentProvider>)>;

template <typename Modifier> Maker maker()
{
    return [](auto settings, auto node, auto provider) -> std::unique_ptr<vitrane::ui::QVModifier> {
        if constexpr (std::is_constructible_v<Modifier, decltype(settings), decltype(node), decltype(provider)>)
            return std::make_unique<Modifier>(std::move(settings), std::move(node), std::move(provider));
        else
            return std::make_unique<Modifier>(std::move(node), std::move(provider));
    };
}

// One row of a decision table: a modifier for a node changed by `change` (with a holding
// variation changed by `variation`, and a state property whose data `state` sets, where given)
// makes `expected` of content(), or is left out when none is expected.
struct Decision {
    const char* name;
    Maker make;
    std::function<void(vitrane::ui::ViewData&)> change;
    std::optional<platform::ui::View> expected;
    std::function<void(vitrane::ui::ActionData&)> state = {};
    std::function<void(vitrane::ui::ViewData&)> variation = {};
};

inline void expectDecisions(
    const std::vector<Decision>& decisions, const std::shared_ptr<vitrane::ui::ContentProvider>& contentProvider)
{
    for (const auto& decision : decisions) {
        const auto target = node(decision.change);
        if (decision.variation)
            addVariation(*target, decision.variation);
        const auto modifier = decision.make(page(*target, decision.state), target, contentProvider);
        EXPECT_EQ(applied(*modifier), described(decision.expected)) << decision.name;
    }
}

} // namespace nodemodifiers
