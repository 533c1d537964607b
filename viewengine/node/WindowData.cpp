#include "viewengine/node/WindowData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/SameNode.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::shared_ptr<ViewData> emptyWindowBackground()
{
    return std::make_shared<ViewData>(ViewType::empty);
}

bool WindowData::Appearance::operator==(const Appearance& other) const
{
    return style == other.style && frame == other.frame && alpha == other.alpha && isVisible == other.isVisible
        && sameNode(background, other.background) && hasShadow == other.hasShadow;
}

bool WindowData::operator==(const WindowData& other) const
{
    return displayName == other.displayName && appearance == other.appearance
        && isExcludedFromWindowMenu == other.isExcludedFromWindowMenu && titleBar == other.titleBar
        && toolbar == other.toolbar;
}

std::size_t WindowData::Appearance::Frame::hashValue() const
{
    return hashOf(width, minWidth, maxWidth, height, minHeight, maxHeight, fixedHeight, fixedWidth, targetDisplay,
        alignment, offsetX, offsetY);
}

std::size_t WindowData::ToolbarData::hashValue() const
{
    return hashOf(style);
}

// ---- coding: every member required and always written, in member order

const foundation::coding::RecordCoding<WindowData::Appearance::Frame>& WindowData::Appearance::Frame::coding()
{
    using namespace foundation::coding;
    using F = Frame;
    static const RecordCoding<F> table(required("width", &F::width), required("minWidth", &F::minWidth),
        required("maxWidth", &F::maxWidth), required("height", &F::height), required("minHeight", &F::minHeight),
        required("maxHeight", &F::maxHeight), required("fixedHeight", &F::fixedHeight),
        required("fixedWidth", &F::fixedWidth), required("targetDisplay", &F::targetDisplay),
        required("alignment", &F::alignment), required("offsetX", &F::offsetX), required("offsetY", &F::offsetY));
    return table;
}

const foundation::coding::RecordCoding<WindowData::Appearance>& WindowData::Appearance::coding()
{
    using namespace foundation::coding;
    using A = Appearance;
    static const RecordCoding<A> table(required("style", &A::style), required("frame", &A::frame),
        required("alpha", &A::alpha), required("isVisible", &A::isVisible), required("background", &A::background),
        required("hasShadow", &A::hasShadow));
    return table;
}

const foundation::coding::RecordCoding<WindowData::TitleBarData>& WindowData::TitleBarData::coding()
{
    using namespace foundation::coding;
    using T = TitleBarData;
    static const RecordCoding<T> table(
        required("appearsTransparent", &T::appearsTransparent), required("title", &T::title));
    return table;
}

const foundation::coding::RecordCoding<WindowData::ToolbarData>& WindowData::ToolbarData::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ToolbarData> table(required("style", &ToolbarData::style));
    return table;
}

const foundation::coding::RecordCoding<WindowData>& WindowData::coding()
{
    using namespace foundation::coding;
    using W = WindowData;
    static const RecordCoding<W> table(required("id", &W::id), required("displayName", &W::displayName),
        required("appearance", &W::appearance), required("isExcludedFromWindowMenu", &W::isExcludedFromWindowMenu),
        required("titleBar", &W::titleBar), required("toolbar", &W::toolbar), required("variations", &W::variations));
    return table;
}

// ---- names for the builder

std::string_view displayName(WindowData::WindowStyle style)
{
    static constexpr std::string_view names[] = {"Borderless", "Titled", "Closable", "Miniaturizable", "Resizable",
        "Textured Background", "Unified Title and Toolbar", "Fullscreen", "Full Size Content View", "Utility Window",
        "Document Modal Window", "Non-Activating Panel", "Heads-up Display Window"};
    return displayNameIn(names, style);
}

std::string_view displayName(WindowData::TargetDisplay display)
{
    static constexpr std::string_view names[] = {"Primary", "Secondary"};
    return displayNameIn(names, display);
}

std::string_view displayName(WindowData::Alignment alignment)
{
    static constexpr std::string_view names[] = {"", "Top", "Trailing", "Bottom", "Leading", "Top Leading",
        "Top Trailing", "Center", "Bottom Leading", "Bottom Trailing"};
    return displayNameIn(names, alignment);
}

std::string_view displayName(WindowData::ToolbarData::Style style)
{
    static constexpr std::string_view names[] = {"Automatic", "Expanded", "Preference", "Unified", "Unified Compact"};
    return displayNameIn(names, style);
}

int sortKey(WindowData::Alignment alignment)
{
    return static_cast<int>(alignment);
}

} // namespace vitrane::ui
