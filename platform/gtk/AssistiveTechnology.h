#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::gtk {

// Whether an assistive technology is about, as the accessibility bus's launcher tells every
// toolkit: its status object ("org.a11y.Status" at "/org/a11y/bus" under "org.a11y.Bus") holds
// "ScreenReaderEnabled" (a screen reader runs) and "IsEnabled" (the desktop's toolkit
// accessibility switch, which inspection and testing tools turn on). Either one on means present.
// Followed as they change; no bus, no launcher, or a launcher that went away means absent.
//
// Windows make their accessible elements only while one is present: a page of thousands of views
// would otherwise hold as many toolkit widgets that nobody reads.
//
// Made, read and told on the main thread (the main context's loop delivers the changes).
class AssistiveTechnology {
public:
    // The session bus's status, shared by the process's windows (made on first use, while any
    // holds it). Absent from the start when GTK's accessibility is switched off ("GTK_A11Y=none").
    static std::shared_ptr<AssistiveTechnology> ofSession();
    // The status served on the message bus at this address (a bus of the caller's own).
    static std::shared_ptr<AssistiveTechnology> onBus(const std::string& address);

    ~AssistiveTechnology();
    AssistiveTechnology(const AssistiveTechnology&) = delete;
    AssistiveTechnology& operator=(const AssistiveTechnology&) = delete;

    // False until the status is read.
    bool present() const;

    // `changed` is called after each change of present(); the number given back removes it.
    int addListener(std::function<void()> changed);
    void removeListener(int listener);

    struct Impl;

private:
    AssistiveTechnology();
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::gtk
