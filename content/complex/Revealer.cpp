#include "content/complex/Revealer.h"

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/AccessibilityModifiers.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataAccessibility.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::TextStyle;
using platform::ui::View;

namespace {

// How far a closed content area shows.
constexpr double closedContentHeight = 0.5;

TextStyle plusTextStyle(std::string_view name)
{
    struct Entry {
        std::string_view designName;
        std::string_view plainName;
        TextStyle style;
    };
    // "caption2" and "title3" name their own styles too: decoded fonts carry the plain names.
    static constexpr Entry table[] = {
        {"tavos-body", "body", TextStyle::body},
        {"tavos-callout", "callout", TextStyle::callout},
        {"tavos-caption-1", "caption", TextStyle::caption},
        {"tavos-caption-2", "caption2", TextStyle::caption2},
        {"tavos-footnote", "footnote", TextStyle::footnote},
        {"tavos-headline", "headline", TextStyle::headline},
        {"tavos-large-title", "largeTitle", TextStyle::largeTitle},
        {"tavos-subhead", "subheadline", TextStyle::subheadline},
        {"tavos-title-1", "title", TextStyle::title},
        {"tavos-title-2", "title2", TextStyle::title2},
        {"tavos-title-3", "title3", TextStyle::title3},
    };
    for (const auto& entry : table) {
        if (name == entry.designName || name == entry.plainName)
            return entry.style;
    }
    return TextStyle::title2;
}

// The first event of each trigger: opening tracks the first "openedRevealer", closing the first
// "closedRevealer"; at most one per change.
void trackRevealerEvent(bool expanded, const ui::ViewData& node, const ui::ContentProvider& provider)
{
    const auto events = ui::resolvedValue(
        node, [](const ui::ViewData& data) { return data.userEvents(); }, provider);
    if (events.empty())
        return;
    const auto first = [&](ui::UserEventTrigger trigger) {
        return std::find_if(
            events.begin(), events.end(), [trigger](const ui::UserEvent& e) { return e.eventTrigger == trigger; });
    };
    if (const auto opened = first(ui::UserEventTrigger::openedRevealer); opened != events.end() && expanded)
        ui::AnalyticsStub::track(*opened, node, provider);
    if (const auto closed = first(ui::UserEventTrigger::closedRevealer); closed != events.end() && !expanded)
        ui::AnalyticsStub::track(*closed, node, provider);
}

} // namespace

Revealer::Revealer(bool shouldReveal, bool shouldExpand, std::shared_ptr<ui::CompositeSettings> settings,
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> titleBarViewData,
    std::shared_ptr<ui::ViewData> data, std::shared_ptr<ui::ViewData> viewData)
    : initialReveal_(shouldReveal)
    , initialExpand_(shouldExpand)
    , settings_(std::move(settings))
    , contentProvider_(std::move(contentProvider))
    , titleBarViewData_(titleBarViewData ? std::move(titleBarViewData) : std::make_shared<ui::ViewData>())
    , data_(data ? std::move(data) : std::make_shared<ui::ViewData>())
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

FontWeight Revealer::plusWeight(std::string_view name)
{
    static constexpr std::pair<std::string_view, FontWeight> table[] = {
        {"black", FontWeight::black},
        {"bold", FontWeight::bold},
        {"heavy", FontWeight::heavy},
        {"light", FontWeight::light},
        {"medium", FontWeight::medium},
        {"regular", FontWeight::regular},
        {"semibold", FontWeight::semibold},
        {"thin", FontWeight::thin},
        {"ultralight", FontWeight::ultraLight},
    };
    for (const auto& [text, weight] : table) {
        if (name == text)
            return weight;
    }
    return FontWeight::semibold;
}

Font Revealer::plusFont(const ui::FontInfo& font)
{
    if (font.fontSize == ui::FontInfo::defaultValue().fontSize)
        return Font::system(plusTextStyle(font.fontName()));
    return Font::system(font.fontSize, plusWeight(font.fontWeight));
}

View Revealer::body(platform::ui::BodyContext& context) const
{
    const auto shouldReveal = context.state<bool>(initialReveal_);
    const auto shouldExpand = context.state<bool>(initialExpand_);
    const auto expansionStateFromState = context.state<bool>(false);
    context.dependOn(*viewData_);
    context.dependOn(*data_);

    const auto settings = settings_ ? settings_ : context.environment<ui::CompositeSettingsKey>();
    const auto face = contentProvider_->contentProvider();
    const auto& node = *viewData_;
    const auto resolve = [&](auto read) { return ui::resolvedValue(node, read, *face); };

    // Plus sign.
    const ui::FontInfo font = resolve([](const ui::ViewData& d) { return d.font(); });
    const ui::ColorInfo colorInfo = resolve([](const ui::ViewData& d) { return d.color(); });
    const double trailingPadding = resolve([](const ui::ViewData& d) { return d.revealerTrailingPadding(); });
    const View plus = platform::ui::Image::symbol("plus")
                          .font(plusFont(font))
                          .foregroundColor(colorInfo.color(*face).value_or(platform::ui::Color::primary()))
                          .rotationEffect(platform::ui::Angle::fromRadians(*shouldExpand ? std::numbers::pi / 4 : 0))
                          .animation(platform::ui::Animation::spring({0.4, 0.5, 0}))
                          .accessibilityHidden(true)
                          .padding(platform::ui::EdgeSet::of(platform::ui::Edge::trailing), trailingPadding);

    // Title bar: the bar's label and hint follow the open state.
    const ui::AccessibilityInfo info = *shouldExpand
        ? resolve([](const ui::ViewData& d) { return d.altStateAccessibilityInfo(); })
        : resolve([](const ui::ViewData& d) { return d.accessibilityInfo(); });
    const ui::StateProperties values = settings ? settings->stateProperties : ui::StateProperties{};
    const auto label = ui::boundLabel(info, *data_, *face, values).value_or(std::string());
    const auto hint = ui::boundHint(info, *data_, *face, values).value_or(std::string());
    const auto toggle = [shouldReveal, shouldExpand] {
        platform::ui::withAnimation(std::nullopt, [&] {
            if (*shouldReveal) {
                shouldExpand.set(false);
                shouldReveal.set(*shouldExpand);
            } else {
                shouldReveal.set(true);
                shouldExpand.set(*shouldReveal);
            }
        });
    };
    View titleBar = platform::ui::ZStack(platform::ui::Alignment::center(),
        {ui::compositeView(titleBarViewData_, face),
            platform::ui::HStack(
                platform::ui::VerticalAlignment::center, std::nullopt, {platform::ui::Spacer(), plus})});
    titleBar = titleBar.zIndex(1)
                   .contentShape(platform::ui::Shape::rectangle())
                   .accessibilityElement(platform::ui::AccessibilityChildBehavior::ignore)
                   .accessibilityLabel(label)
                   .accessibilityHint(hint)
                   .accessibilityAddTraits("button");
    titleBar = ui::accessibilityIdModifier(titleBar, viewData_, face).simultaneousTapGesture(toggle);

    // Content: built only while revealed; its own changes never animate through the revealer.
    const bool revealed = *shouldReveal;
    const auto children = data_->views();
    View content = ui::DynamicVStack(
        platform::ui::HorizontalAlignment::center, node.spacing(), false, [revealed, children, face] {
            std::vector<View> views;
            if (!revealed)
                return views;
            for (const auto& child : children) {
                if (child)
                    views.push_back(
                        ui::compositeView(child, face).id(platform::ui::ViewId(child->identifier().uuidString())));
            }
            return views;
        });
    content = content.animation(std::nullopt)
                  .frame(std::nullopt, *shouldExpand ? std::nullopt : std::optional<double>(closedContentHeight),
                      platform::ui::Alignment::top());

    View stack = platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0, {titleBar, content}).clipped();
    stack = ui::stateChangeActions(stack, viewData_, expansionStateFromState.binding());
    const auto viewData = viewData_;
    return stack
        .onChange<bool>(*expansionStateFromState,
            [shouldReveal, shouldExpand](const bool&, const bool& value) {
                shouldExpand.set(value);
                shouldReveal.set(value);
            })
        .onChange<bool>(
            *shouldReveal, [expansionStateFromState, shouldExpand, viewData, face](const bool&, const bool& value) {
                expansionStateFromState.set(value);
                trackRevealerEvent(*shouldExpand, *viewData, *face);
            });
}

} // namespace vitrane::core
