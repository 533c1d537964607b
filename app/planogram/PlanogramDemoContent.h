#pragma once

namespace vitrane::app {

// The demo content the planogram set-up removes before it installs the store's package: the
// settings window's content data is the program's.
class PlanogramDemoContent {
public:
    virtual ~PlanogramDemoContent() = default;
    // Takes the open document off the display and deletes its package folder.
    virtual void removeDemoContent() = 0;
};

} // namespace vitrane::app
