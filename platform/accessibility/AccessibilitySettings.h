#pragma once

#include <memory>

#include "platform/reactive/Publisher.h"
#include "platform/reactive/Subject.h"

namespace platform {

// The desktop's accessibility settings that content adapts to, read from the desktop's settings
// store (GSettings): whether a screen reader runs ("screen-reader-enabled" of
// org.gnome.desktop.a11y.applications) and whether motion should be reduced (animations switched
// off: "enable-animations" of org.gnome.desktop.interface). The desktop has no setting for
// inverted colours, so that one is always off. Where the desktop's schemas are not installed every
// setting reads as off and nothing changes.
//
// Changes arrive as the settings store announces them, on the thread that made the object (its
// main context), so make and use it on the main thread.
class AccessibilitySettings {
public:
    // The process-wide settings, made on first use.
    static std::shared_ptr<AccessibilitySettings> shared();

    AccessibilitySettings();
    ~AccessibilitySettings();
    AccessibilitySettings(const AccessibilitySettings&) = delete;
    AccessibilitySettings& operator=(const AccessibilitySettings&) = delete;

    // The screen-reader setting read and written through a settings object of their own, so any
    // thread may call them; without the schema it reads as off and the write is refused (false).
    static bool readScreenReaderEnabled();
    static bool setScreenReaderEnabled(bool enabled);

    // Read afresh on every call.
    bool isScreenReaderEnabled() const;
    bool isReduceMotionEnabled() const;
    bool isInvertColorsEnabled() const { return false; }

    // The current value first, then each change.
    AnyPublisher<bool, Never> screenReaderEnabled() const;
    AnyPublisher<bool, Never> reduceMotionEnabled() const;
    // One value for each change of a display option: reduced motion or high contrast.
    AnyPublisher<Void, Never> displayOptionsChanged() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
