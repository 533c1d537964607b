#pragma once

// The walk over the text fields of a package's settings and of one view node, in one direction:
// the program opens what it reads (content/sealing/SealedTexts.h), the builder seals what it
// writes (content/builder/BuilderSealing.h). The direction is a type, so each side builds only
// its own. Internal to the sealing and the builder's sealing sources.
//
// A direction has `static constexpr bool seals`, `std::optional<std::string> text(std::string_view)`
// (the handled text, or none when it fails) and `bool failed() const`; it keeps its first failure.
// A step that meets a failure gives no value and the walk stops.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/package/PackageSettings.h"
#include "viewengine/actions/Action.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::core::textwalk {

template <typename Direction> class TextWalk {
public:
    explicit TextWalk(Direction& direction)
        : direction_(direction)
    {
    }

    bool failed() const { return direction_.failed(); }

    std::optional<std::string> text(std::string_view value) { return direction_.text(value); }

    // A list rebuilt element by element; none when an element fails.
    template <typename T, typename Step> std::optional<std::vector<T>> list(const std::vector<T>& values, Step step)
    {
        std::vector<T> handled;
        handled.reserve(values.size());
        for (const auto& value : values) {
            T copy = value;
            if (!step(copy))
                return std::nullopt;
            handled.push_back(std::move(copy));
        }
        return handled;
    }

    // Reads a property, handles it and writes it back at once; nothing is written after a failure.
    template <typename T, typename Handle, typename Write> void field(const T& current, Handle handle, Write write)
    {
        if (failed())
            return;
        std::optional<T> handled = handle(current);
        if (handled)
            write(std::move(*handled));
    }

    std::optional<DeviceType> deviceType(const DeviceType& type)
    {
        auto code = text(type.code);
        if (!code)
            return std::nullopt;
        auto name = text(type.name);
        if (!name)
            return std::nullopt;
        return DeviceType{std::move(*code), std::move(*name)};
    }

    std::optional<std::vector<DeviceType>> deviceTypes(const std::vector<DeviceType>& types)
    {
        return list(types, [&](DeviceType& type) {
            auto handled = deviceType(type);
            if (handled)
                type = std::move(*handled);
            return handled.has_value();
        });
    }

    // New pairs inserted in the old map's order: a later key equal to an earlier one replaces it.
    template <typename Map, typename Key> std::optional<Map> keys(const Map& map, Key handleKey)
    {
        Map handled;
        for (const auto& [key, value] : map) {
            auto newKey = handleKey(key);
            if (!newKey)
                return std::nullopt;
            handled.insert_or_assign(std::move(*newKey), value);
        }
        return handled;
    }

    std::optional<std::shared_ptr<const QuelmProject>> project(const QuelmProject& project)
    {
        auto name = text(project.name());
        if (!name)
            return std::nullopt;
        auto groupName = text(project.dsGroup().name);
        if (!groupName)
            return std::nullopt;
        auto description = text(project.description());
        if (!description)
            return std::nullopt;
        auto products = list(project.products(), [&](std::string& product) {
            auto handled = text(product);
            if (handled)
                product = std::move(*handled);
            return handled.has_value();
        });
        if (!products)
            return std::nullopt;
        return std::make_shared<const QuelmProject>(DSGroup{project.dsGroup().id, std::move(*groupName)}, project.id(),
            std::move(*name), std::move(*description), std::move(*products), project.source());
    }

    // A condition's value; a group rebuilt (grouped) with its members handled alike.
    std::optional<ui::ConditionExpression> condition(const ui::ConditionExpression& expression)
    {
        if (const auto* single = expression.condition()) {
            auto value = text(single->value);
            if (!value)
                return std::nullopt;
            ui::Condition handled = *single;
            handled.value = std::move(*value);
            return ui::ConditionExpression(std::move(handled));
        }
        if (const auto* group = expression.compositeCondition()) {
            std::vector<ui::ConditionExpression> members;
            for (const auto& member : group->conditions) {
                auto handled = condition(member);
                if (!handled)
                    return std::nullopt;
                members.push_back(std::move(*handled));
            }
            return ui::ConditionExpression(ui::CompositeCondition(group->joiner, std::move(members), true));
        }
        return expression;
    }

private:
    Direction& direction_;
};

// ---- settings

// The fields of content/sealing/SealedTexts.h in their order: opening takes the content classes
// before the project, sealing after the product.
template <typename Direction> void walkSettings(PackageSettings& settings, Direction& direction)
{
    using Devices = std::vector<DeviceType>;
    TextWalk<Direction> pass(direction);
    const auto text = [&](const std::string& value) { return pass.text(value); };
    const auto devices = [&](const Devices& types) { return pass.deviceTypes(types); };
    pass.field(settings.packageName(), text, [&](std::string v) { settings.setPackageName(std::move(v)); });
    pass.field(settings.description(), text, [&](std::string v) { settings.setDescription(std::move(v)); });
    pass.field(
        settings.productSubFamilies(), devices, [&](Devices v) { settings.setProductSubFamilies(std::move(v)); });
    pass.field(settings.productFamilies(), devices, [&](Devices v) { settings.setProductFamilies(std::move(v)); });
    const auto classes = [&] {
        pass.field(
            settings.contentClassFilters(), devices, [&](Devices v) { settings.setContentClassFilters(std::move(v)); });
    };
    if constexpr (!Direction::seals)
        classes();
    pass.field(
        settings.quelmProject(), [&](const PackageSettings::Project& project) { return pass.project(*project); },
        [&](PackageSettings::Project v) { settings.setQuelmProject(std::move(v)); });
    pass.field(settings.quelmProduct(), text, [&](std::string v) { settings.setQuelmProduct(std::move(v)); });
    if constexpr (Direction::seals)
        classes();
    pass.field(
        settings.attractLoopsMap(),
        [&](const PackageSettings::AttractLoopsMap& map) {
            return pass.keys(map, [&](const DeviceType& key) { return pass.deviceType(key); });
        },
        [&](PackageSettings::AttractLoopsMap v) { settings.setAttractLoopsMap(std::move(v)); });
}

// ---- one view node

// The node's own texts, token keys, data binding and event bindings: sealing takes the token keys
// before the data binding, opening after the event bindings.
template <typename Direction> void walkNodeTexts(ui::ViewData& node, TextWalk<Direction>& pass)
{
    using ui::ViewData;
    using NodeText = const std::string& (ViewData::*)() const;
    using NodeSetText = void (ViewData::*)(std::string);
    const auto text = [&](const std::string& value) { return pass.text(value); };
    const auto textField = [&](NodeText read, NodeSetText write) {
        pass.field((node.*read)(), text, [&](std::string handled) { (node.*write)(std::move(handled)); });
    };
    textField(&ViewData::displayName, &ViewData::setDisplayName);
    textField(&ViewData::content, &ViewData::setContent);
    textField(&ViewData::comments, &ViewData::setComments);
    textField(&ViewData::placeholderImageBinding, &ViewData::setPlaceholderImageBinding);
    const auto tokens = [&] {
        pass.field(
            node.tokens(),
            [&](const ui::TextTokens& map) {
                return pass.keys(map, [&](const std::string& key) { return pass.text(key); });
            },
            [&](ui::TextTokens handled) { node.setTokens(std::move(handled)); });
    };
    if constexpr (Direction::seals)
        tokens();
    textField(&ViewData::dataBindingIdentifier, &ViewData::setDataBindingIdentifier);
    pass.field(
        node.userEvents(),
        [&](const std::vector<ui::UserEvent>& events) {
            return pass.list(events, [&](ui::UserEvent& event) {
                auto values = pass.list(event.eventValues, [&](ui::EventValue& value) {
                    auto binding = pass.text(value.bindingIdentifier);
                    if (binding)
                        value.bindingIdentifier = std::move(*binding);
                    return binding.has_value();
                });
                if (values)
                    event.eventValues = std::move(*values);
                return values.has_value();
            });
        },
        [&](std::vector<ui::UserEvent> handled) { node.setUserEvents(std::move(handled)); });
    if constexpr (!Direction::seals)
        tokens();
}

// The bindings of the node's colours.
template <typename Direction> void walkNodeColors(ui::ViewData& node, TextWalk<Direction>& pass)
{
    using ui::ViewData;
    using NodeColor = const ui::ColorInfo& (ViewData::*)() const;
    using NodeSetColor = void (ViewData::*)(ui::ColorInfo);
    const std::pair<NodeColor, NodeSetColor> colors[] = {
        {&ViewData::textColor, &ViewData::setTextColor},
        {&ViewData::strikethroughColor, &ViewData::setStrikethroughColor},
        {&ViewData::underlineColor, &ViewData::setUnderlineColor},
        {&ViewData::color, &ViewData::setColor},
        {&ViewData::stroke, &ViewData::setStroke},
        {&ViewData::toggleHeadColor, &ViewData::setToggleHeadColor},
        {&ViewData::toggleTintColor, &ViewData::setToggleTintColor},
        {&ViewData::activityIndicatorColor, &ViewData::setActivityIndicatorColor},
    };
    for (const auto& [read, write] : colors) {
        pass.field((node.*read)(),
            [&](const ui::ColorInfo& color) -> std::optional<ui::ColorInfo> {
                auto binding = pass.text(color.bindingIdentifier);
                if (!binding)
                    return std::nullopt;
                ui::ColorInfo handled = color;
                handled.bindingIdentifier = std::move(*binding);
                return handled;
            },
            [&](ui::ColorInfo handled) { (node.*write)(std::move(handled)); });
    }
}

// The entries the node's action lists name.
template <typename Direction> void walkNodeActions(ui::ViewData& node, TextWalk<Direction>& pass)
{
    using ui::ViewData;
    using Actions = std::vector<ui::Action>;
    using NodeActions = const Actions& (ViewData::*)() const;
    using NodeSetActions = void (ViewData::*)(Actions);
    const std::pair<NodeActions, NodeSetActions> actionLists[] = {
        {&ViewData::actions, &ViewData::setActions},
        {&ViewData::editBeganActions, &ViewData::setEditBeganActions},
        {&ViewData::editEndedActions, &ViewData::setEditEndedActions},
        {&ViewData::onAppearActions, &ViewData::setOnAppearActions},
        {&ViewData::onDisappearActions, &ViewData::setOnDisappearActions},
        {&ViewData::scrollActions, &ViewData::setScrollActions},
        {&ViewData::videoEndActions, &ViewData::setVideoEndActions},
        {&ViewData::toggleOnActions, &ViewData::setToggleOnActions},
        {&ViewData::toggleOffActions, &ViewData::setToggleOffActions},
    };
    for (const auto& [read, write] : actionLists) {
        pass.field((node.*read)(),
            [&](const Actions& actions) {
                return pass.list(actions, [&](ui::Action& action) {
                    auto entry = pass.text(action.propertyEntryIdentifier);
                    if (entry)
                        action.propertyEntryIdentifier = std::move(*entry);
                    return entry.has_value();
                });
            },
            [&](Actions handled) { (node.*write)(std::move(handled)); });
    }
}

// The names and condition values of the node's variations.
template <typename Direction> void walkNodeVariations(ui::ViewData& node, TextWalk<Direction>& pass)
{
    using Variations = std::vector<ui::ViewDataVariation>;
    pass.field(
        node.variations(),
        [&](const Variations& variations) -> std::optional<Variations> {
            Variations handled;
            for (const auto& variation : variations) {
                auto name = pass.text(variation.name);
                if (!name)
                    return std::nullopt;
                auto condition = pass.condition(variation.condition);
                if (!condition)
                    return std::nullopt;
                handled.emplace_back(variation.id, std::move(*name), std::move(*condition), variation.data);
            }
            return handled;
        },
        [&](Variations handled) { node.setVariations(std::move(handled)); });
}

// The fields of content/sealing/SealedTexts.h in their order.
template <typename Direction> void walkNode(ui::ViewData& node, Direction& direction)
{
    TextWalk<Direction> pass(direction);
    walkNodeTexts(node, pass);
    walkNodeColors(node, pass);
    walkNodeActions(node, pass);
    walkNodeVariations(node, pass);
}

} // namespace vitrane::core::textwalk
