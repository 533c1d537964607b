#pragma once

#include <any>
#include <memory>

#include "platform/reactive/ObservableObject.h"

namespace vitrane::ui {

// Whether the page content is being exported, for conditions that cannot reach any page's own
// store. Every page store drives the shared instance from the export notifications, so the same
// begin or end may arrive more than once: a begin while exporting and an end while idle change
// nothing. Used on the main thread.
class ExportStateManager : public platform::ObservableObject {
public:
    // The instance conditions read, made on first use; setShared() installs a replacement.
    static std::shared_ptr<ExportStateManager> shared();
    static void setShared(std::shared_ptr<ExportStateManager> manager);

    ExportStateManager() = default;

    virtual bool isExporting() const { return isExporting_; }
    // The object that came with the notification that started the export; empty when idle.
    virtual const std::any& screenCaptureRequest() const { return screenCaptureRequest_; }

    // Starts an export with its request (possibly empty); the first request of an export stays.
    virtual void beginExport(std::any request);
    virtual void endExport();

private:
    bool isExporting_ = false;
    std::any screenCaptureRequest_;
};

} // namespace vitrane::ui
