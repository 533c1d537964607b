#include "platform/ui/controls/DisclosureGroup.h"

#include "platform/ui/controls/StyledBody.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

struct AutomaticStyle : DisclosureGroupStyle {
    View makeBody(const DisclosureGroupStyleConfiguration& c, BodyContext& context) const override
    {
        bool expanded = c.isExpanded.get();
        auto binding = c.isExpanded;
        View chevron = Text("›")
                           .font(Font::headline())
                           .foregroundColor(tintOf(context))
                           .rotationEffect(Angle::fromDegrees(expanded ? 90 : 0))
                           .id("disclosureChevron");
        View row = HStack(VerticalAlignment::center, 8, {c.label, Spacer(), chevron})
                       .contentShape(Shape::rectangle())
                       .onTapGesture([binding] { withAnimation([&] { binding.set(!binding.get()); }); })
                       .accessibilityRole(AccessibilityRole::button)
                       .accessibilityValue(expanded ? "expanded" : "collapsed");
        std::vector<View> parts{row};
        if (expanded) {
            parts.push_back(c.content);
        }
        return VStack(HorizontalAlignment::leading, 8, parts);
    }
    std::string name() const override { return "AutomaticDisclosureGroupStyle"; }
};

struct DisclosureBody : Component {
    View label;
    Binding<bool> isExpanded;
    View content;
    DisclosureBody(View l, Binding<bool> e, View c)
        : label(std::move(l))
        , isExpanded(std::move(e))
        , content(std::move(c))
    {
    }
    View body(BodyContext& context) const override
    {
        if (isExpanded.changes()) {
            context.dependOn(isExpanded.changes());
        }
        auto style = context.environment<DisclosureGroupStyleKey>();
        if (!style) {
            style = DisclosureGroupStyle::automatic();
        }
        return makeView<StyledBody<DisclosureGroupStyle, DisclosureGroupStyleConfiguration>>(
            style, DisclosureGroupStyleConfiguration{label, content, isExpanded});
    }
    std::string name() const override { return "DisclosureGroup"; }
    std::string arguments() const override { return isExpanded.get() ? "expanded" : "collapsed"; }
};

} // namespace

std::shared_ptr<const DisclosureGroupStyle> DisclosureGroupStyle::automatic()
{
    static const auto style = std::make_shared<const AutomaticStyle>();
    return style;
}

DisclosureGroup::DisclosureGroup(View label, Binding<bool> isExpanded, View content)
    : View(makeView<DisclosureBody>(std::move(label), std::move(isExpanded), std::move(content)))
{
}

View disclosureGroupStyle(const View& view, std::shared_ptr<const DisclosureGroupStyle> style)
{
    return view.environment<DisclosureGroupStyleKey>(std::move(style));
}

} // namespace platform::ui
