#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Font.h"

namespace platform::ui {

// The environment keys the runtime itself reads. Modifiers such as font(),
// foregroundColor() and disabled() write them for their subtree.

struct FontKey {
    using Value = Font;
    static constexpr const char* name = "font";
    static Font defaultValue() { return Font::body(); }
};

struct ForegroundStyleKey {
    using Value = std::optional<Paint>;
    static constexpr const char* name = "foregroundStyle";
    static Value defaultValue() { return std::nullopt; }
};

struct DisabledKey {
    using Value = bool;
    static constexpr const char* name = "isDisabled";
    static bool defaultValue() { return false; }
};

struct LineLimitKey {
    using Value = std::optional<int>;
    static constexpr const char* name = "lineLimit";
    static Value defaultValue() { return std::nullopt; }
};

struct MultilineTextAlignmentKey {
    using Value = TextAlignment;
    static constexpr const char* name = "multilineTextAlignment";
    static Value defaultValue() { return TextAlignment::leading; }
};

struct LineSpacingKey {
    using Value = double;
    static constexpr const char* name = "lineSpacing";
    static double defaultValue() { return 0; }
};

struct MinimumScaleFactorKey {
    using Value = double;
    static constexpr const char* name = "minimumScaleFactor";
    static double defaultValue() { return 1; }
};

struct TruncationModeKey {
    using Value = TruncationMode;
    static constexpr const char* name = "truncationMode";
    static Value defaultValue() { return TruncationMode::tail; }
};

struct LayoutDirectionKey {
    using Value = LayoutDirection;
    static constexpr const char* name = "layoutDirection";
    static Value defaultValue() { return LayoutDirection::leftToRight; }
};

struct ColorSchemeKey {
    using Value = ColorScheme;
    static constexpr const char* name = "colorScheme";
    static Value defaultValue() { return ColorScheme::light; }
};

// The ICU locale that dates and numbers are written in ("en_US", "de_CH"); empty: the system's.
struct LocaleKey {
    using Value = std::string;
    static constexpr const char* name = "locale";
    static Value defaultValue() { return {}; }
};

// The time zone that dates are shown in (an IANA identifier, "Europe/Zurich"); empty: the system's.
struct TimeZoneKey {
    using Value = std::string;
    static constexpr const char* name = "timeZone";
    static Value defaultValue() { return {}; }
};

// Closes what the view is presented in: a sheet, cover, popover or dialog, or a page pushed on a
// navigation stack. Outside any, it does nothing.
struct DismissAction {
    std::function<void()> action;

    void operator()() const
    {
        if (action) {
            action();
        }
    }
    std::string description() const { return action ? "DismissAction" : "DismissAction(none)"; }
};

struct DismissKey {
    using Value = DismissAction;
    static constexpr const char* name = "dismiss";
    static Value defaultValue() { return {}; }
};

// Whether the view is inside a presentation or a pushed page.
struct IsPresentedKey {
    using Value = bool;
    static constexpr const char* name = "isPresented";
    static bool defaultValue() { return false; }
};

// Whether an assistive technology (a screen reader, switch control) is running. The host sets it
// for the window; views that read it behave as for a person who cannot see the screen.
struct AccessibilityEnabledKey {
    using Value = bool;
    static constexpr const char* name = "accessibilityEnabled";
    static bool defaultValue() { return false; }
};

// The size of symbol images against the text around them.
struct ImageScaleKey {
    using Value = ImageScale;
    static constexpr const char* name = "imageScale";
    static Value defaultValue() { return ImageScale::medium; }
};

struct SizeCategoryKey {
    using Value = ContentSizeCategory;
    static constexpr const char* name = "sizeCategory";
    static Value defaultValue() { return ContentSizeCategory::large; }
};

} // namespace platform::ui
