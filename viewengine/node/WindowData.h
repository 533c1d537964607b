#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/node/Variation.h"

namespace vitrane::ui {

class ViewData;

// A new node of kind empty: the background of a window description nobody gave one.
std::shared_ptr<ViewData> emptyWindowBackground();

// How one window that shows a page is made: its name, style options, size and place, look,
// background view, title bar and toolbar. A page's settings hold one under "windowData"; window
// actions name a window by the description's id.
//
// A value: copies copy every member, except that the background is a shared node, so copies
// (and the descriptions in their variations) share their background nodes. Nothing is checked
// against anything else here (a minimum above its maximum, a negative size, any alpha): the
// description keeps what it was given, and whoever makes the window keeps it within what a
// window can be.
//
// JSON: every key of every record is required and must not be null, keys that name no member are
// ignored, and the first failure fails the whole description; everything is always written.
struct WindowData {
    enum class WindowStyle {
        borderless,
        titled,
        closable,
        miniaturizable,
        resizable,
        texturedBackground,
        unifiedTitleAndToolbar,
        fullscreen,
        fullSizeContentView,
        utilityWindow,
        docModalWindow,
        nonActivatingPanel,
        hudWindow,
    };
    friend constexpr auto rawValues(WindowStyle)
    {
        using S = WindowStyle;
        return foundation::rawValueTable<S>({{S::borderless, "borderless"}, {S::titled, "titled"},
            {S::closable, "closable"}, {S::miniaturizable, "miniaturizable"}, {S::resizable, "resizable"},
            {S::texturedBackground, "texturedBackground"}, {S::unifiedTitleAndToolbar, "unifiedTitleAndToolbar"},
            {S::fullscreen, "fullscreen"}, {S::fullSizeContentView, "fullSizeContentView"},
            {S::utilityWindow, "utilityWindow"}, {S::docModalWindow, "docModalWindow"},
            {S::nonActivatingPanel, "nonActivatingPanel"}, {S::hudWindow, "hudWindow"}});
    }

    // Coded as the integer 0 or 1.
    enum class TargetDisplay { primary, secondary };
    friend constexpr auto rawValues(TargetDisplay)
    {
        return foundation::integerRawValueTable<TargetDisplay>(
            {{TargetDisplay::primary, 0}, {TargetDisplay::secondary, 1}});
    }

    // Where on its display a window sits. The cases are declared in their sort order (none before
    // every other), so <, <=, > and >= compare alignments as the builder sorts them; the raw-value
    // table, and so allCases, lists none last.
    enum class Alignment {
        none,
        top,
        trailing,
        bottom,
        leading,
        topLeading,
        topTrailing,
        center,
        bottomLeading,
        bottomTrailing,
    };
    friend constexpr auto rawValues(Alignment)
    {
        using A = Alignment;
        return foundation::rawValueTable<A>(
            {{A::top, "top"}, {A::trailing, "trailing"}, {A::bottom, "bottom"}, {A::leading, "leading"},
                {A::topLeading, "topLeading"}, {A::topTrailing, "topTrailing"}, {A::center, "center"},
                {A::bottomLeading, "bottomLeading"}, {A::bottomTrailing, "bottomTrailing"}, {A::none, "none"}});
    }

    struct Appearance {
        // Lengths in points.
        struct Frame {
            double width = 1000;
            double minWidth = 500;
            double maxWidth = 1000;
            double height = 800;
            double minHeight = 500;
            double maxHeight = 1000;
            bool fixedHeight = false;
            bool fixedWidth = false;
            TargetDisplay targetDisplay = TargetDisplay::primary;
            Alignment alignment = Alignment::center;
            double offsetX = 0;
            double offsetY = 0;

            bool operator==(const Frame&) const = default;
            std::size_t hashValue() const;
            static const foundation::coding::RecordCoding<Frame>& coding();
        };

        // Order and repeated entries are kept.
        std::vector<WindowStyle> style{
            WindowStyle::resizable, WindowStyle::closable, WindowStyle::miniaturizable, WindowStyle::titled};
        Frame frame;
        double alpha = 1;
        bool isVisible = true;
        std::shared_ptr<ViewData> background = emptyWindowBackground();
        bool hasShadow = true;

        // The background by node value (or the same node).
        bool operator==(const Appearance& other) const;
        static const foundation::coding::RecordCoding<Appearance>& coding();
    };

    struct TitleBarData {
        bool appearsTransparent = false;
        std::string title = "Window";

        bool operator==(const TitleBarData&) const = default;
        static const foundation::coding::RecordCoding<TitleBarData>& coding();
    };

    struct ToolbarData {
        enum class Style { automatic, expanded, preference, unified, unifiedCompact };
        friend constexpr auto rawValues(Style)
        {
            return foundation::rawValueTable<Style>(
                {{Style::automatic, "automatic"}, {Style::expanded, "expanded"}, {Style::preference, "preference"},
                    {Style::unified, "unified"}, {Style::unifiedCompact, "unifiedCompact"}});
        }

        Style style = Style::automatic;

        bool operator==(const ToolbarData&) const = default;
        std::size_t hashValue() const;
        static const foundation::coding::RecordCoding<ToolbarData>& coding();
    };

    foundation::UUID id = foundation::UUID::random();
    std::string displayName;
    Appearance appearance;
    bool isExcludedFromWindowMenu = false;
    TitleBarData titleBar;
    ToolbarData toolbar;
    // Carried along as they are: nothing picks one.
    std::vector<Variation<WindowData>> variations;

    // The name, appearance, menu flag, title bar and toolbar; the id and the variations take no
    // part.
    bool operator==(const WindowData& other) const;
    static const foundation::coding::RecordCoding<WindowData>& coding();
};

std::string_view displayName(WindowData::WindowStyle style);
std::string_view displayName(WindowData::TargetDisplay display);
// Empty for none.
std::string_view displayName(WindowData::Alignment alignment);
std::string_view displayName(WindowData::ToolbarData::Style style);
// The builder's sort key: 0 for none, then 1 (top) to 9 (bottomTrailing) in declaration order.
int sortKey(WindowData::Alignment alignment);

} // namespace vitrane::ui
