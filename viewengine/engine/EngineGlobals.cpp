#include "viewengine/engine/EngineGlobals.h"

#include <atomic>

#include "viewengine/engine/Logger.h"

namespace vitrane::ui {

namespace {

std::atomic<std::shared_ptr<ApplicationProxy>>& proxySlot()
{
    static std::atomic<std::shared_ptr<ApplicationProxy>> slot;
    return slot;
}

} // namespace

ApplicationProxy::~ApplicationProxy() = default;

std::shared_ptr<ApplicationProxy> Module::sharedApplicationProxy()
{
    return proxySlot().load(std::memory_order_acquire);
}

void Module::setSharedApplicationProxy(std::shared_ptr<ApplicationProxy> proxy)
{
    proxySlot().store(std::move(proxy), std::memory_order_release);
}

RenderingMode Module::renderingMode()
{
    if (const auto proxy = sharedApplicationProxy())
        return proxy->renderingMode();
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        Logger::log(LogType::error,
            "The rendering mode was read before the host installed its application proxy; rendering as the app.");
    return RenderingMode::app;
}

} // namespace vitrane::ui
