#include "viewengine/engine/ExportStateManager.h"

#include <mutex>
#include <utility>

#include "platform/support/NoDestructor.h"

namespace vitrane::ui {

namespace {

struct SharedSlot {
    std::mutex mutex;
    std::shared_ptr<ExportStateManager> manager = std::make_shared<ExportStateManager>();
};

SharedSlot& slot()
{
    static platform::NoDestructor<SharedSlot> instance;
    return *instance;
}

} // namespace

std::shared_ptr<ExportStateManager> ExportStateManager::shared()
{
    auto& shared = slot();
    std::lock_guard lock(shared.mutex);
    return shared.manager;
}

void ExportStateManager::setShared(std::shared_ptr<ExportStateManager> manager)
{
    if (!manager)
        return;
    auto& shared = slot();
    std::lock_guard lock(shared.mutex);
    shared.manager.swap(manager);
}

void ExportStateManager::beginExport(std::any request)
{
    if (isExporting_)
        return;
    screenCaptureRequest_ = std::move(request);
    isExporting_ = true;
}

void ExportStateManager::endExport()
{
    if (!isExporting_)
        return;
    isExporting_ = false;
    screenCaptureRequest_.reset();
}

} // namespace vitrane::ui
