#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class StateProperty;

// What applies one property of a node to the view of that node. A modifier reads the node with
// its variations applied (resolvedValue) and the content through the view's provider. Modifiers
// are made afresh on every evaluation of their view, so they stay small: they hold the node and
// the provider and decide everything else when asked.
class QVModifier {
public:
    QVModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
        : data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
    {
    }
    virtual ~QVModifier() = default;

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }
    const std::shared_ptr<ViewData>& node() const { return data_; }
    const std::shared_ptr<ContentProvider>& provider() const { return contentProvider_; }

    // Whether the modifier changes anything for its node now. One that does not is left out of
    // the view altogether. Asked on every evaluation; by default a modifier decides in its body.
    virtual bool isApplicable() const { return true; }
    // The content with the property applied.
    virtual platform::ui::View body(const platform::ui::View& content) const = 0;

    // The node's value with its variations applied.
    template <typename Read> auto resolvedValue(Read&& read) const
    {
        return ui::resolvedValue(*this, std::forward<Read>(read));
    }
    // Whether the node sets the value: its resolved value differs from the shared blank node's.
    template <typename Read> bool setsValue(Read&& read) const
    {
        return !(resolvedValue(read) == std::invoke(read, ViewData::defaultNode()));
    }

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// A modifier that consults the page's runtime store.
class QVModifierWithSettings : public QVModifier {
public:
    QVModifierWithSettings(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider)
        : QVModifier(std::move(data), std::move(contentProvider))
        , settings_(std::move(settings))
    {
    }

    const std::shared_ptr<CompositeSettings>& settings() const { return settings_; }
    // The state record that governs the node: the page's record under the node's state key, else
    // the first record (in the page's order) under one of its view tags; none without either (or
    // without a store).
    std::shared_ptr<StateProperty> stateProperty() const;

private:
    std::shared_ptr<CompositeSettings> settings_;
};

using QVModifiers = std::vector<std::unique_ptr<const QVModifier>>;

// The content wrapped by the applicable modifiers, in list order: the first is innermost, each
// later one wraps everything before it. A modifier that is not applicable adds nothing at all.
platform::ui::View applyModifiers(platform::ui::View content, const QVModifiers& modifiers);

namespace detail {
template <typename Body> class ModifierComponent final : public platform::ui::Component {
public:
    ModifierComponent(std::string name, platform::ui::View content, Body body)
        : name_(std::move(name))
        , content_(std::move(content))
        , body_(std::move(body))
    {
    }
    platform::ui::View body(platform::ui::BodyContext& context) const override { return body_(context, content_); }
    std::string name() const override { return name_; }

private:
    std::string name_;
    platform::ui::View content_;
    Body body_;
};
} // namespace detail

// A modifier with view-local state, or one that observes its node, describes itself as a
// component around its content: `body(context, content)` runs as that component's body, so its
// state lives as long as the modified view does. Each call site (each lambda type) is a component
// type of its own; `name` is what the description prints.
template <typename Body> platform::ui::View modifierView(std::string name, platform::ui::View content, Body body)
{
    return platform::ui::makeView<detail::ModifierComponent<Body>>(
        std::move(name), std::move(content), std::move(body));
}

} // namespace vitrane::ui
