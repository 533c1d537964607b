#include "platform/ui/description/Navigation.h"

#include "platform/ui/description/Modifier.h"

namespace platform::ui {

std::string toString(TitleDisplayMode mode)
{
    switch (mode) {
    case TitleDisplayMode::inlined:
        return "inline";
    case TitleDisplayMode::large:
        return "large";
    case TitleDisplayMode::automatic:
        break;
    }
    return "automatic";
}

std::string NavigationBarItems::description() const
{
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (title) {
        add("title: \"" + *title + "\"");
    }
    if (displayMode) {
        add("displayMode: " + toString(*displayMode));
    }
    if (hidden) {
        add(std::string("hidden: ") + (*hidden ? "true" : "false"));
    }
    if (backButtonHidden) {
        add(std::string("backButtonHidden: ") + (*backButtonHidden ? "true" : "false"));
    }
    if (!items.empty()) {
        add("items: " + std::to_string(items.size()));
    }
    return "[" + out + "]";
}

void NavigationBarKey::reduce(Value& value, Value next)
{
    if (next.title) {
        value.title = std::move(next.title);
    }
    if (next.displayMode) {
        value.displayMode = next.displayMode;
    }
    if (next.hidden) {
        value.hidden = next.hidden;
    }
    if (next.backButtonHidden) {
        value.backButtonHidden = next.backButtonHidden;
    }
    value.items.insert(value.items.end(), next.items.begin(), next.items.end());
}

namespace {
// Settings made on the same page add up, the innermost winning.
template <typename Set> View withBar(const View& view, Set&& set)
{
    NavigationBarItems items;
    set(items);
    return view.modifier(PreferenceModifier{
        PreferenceOps::of<NavigationBarKey>(), ErasedValue::make<NavigationBarItems>(std::move(items)), {}, true});
}
} // namespace

View View::navigationTitle(std::string title) const
{
    return withBar(*this, [&](NavigationBarItems& items) { items.title = std::move(title); });
}

View View::navigationBarTitleDisplayMode(TitleDisplayMode mode) const
{
    return withBar(*this, [&](NavigationBarItems& items) { items.displayMode = mode; });
}

View View::toolbar(std::vector<ToolbarItem> toolbarItems) const
{
    return withBar(*this, [&](NavigationBarItems& items) { items.items = std::move(toolbarItems); });
}

View View::navigationBarHidden(bool hidden) const
{
    return withBar(*this, [&](NavigationBarItems& items) { items.hidden = hidden; });
}

View View::navigationBarBackButtonHidden(bool hidden) const
{
    return withBar(*this, [&](NavigationBarItems& items) { items.backButtonHidden = hidden; });
}

} // namespace platform::ui
