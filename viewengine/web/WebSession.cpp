#include "viewengine/web/WebSession.h"

#include <atomic>
#include <utility>

namespace vitrane::ui {

namespace {

std::atomic<std::shared_ptr<WebSession>>& sessionSlot()
{
    static std::atomic<std::shared_ptr<WebSession>> slot;
    return slot;
}

} // namespace

SessionWebView::~SessionWebView() = default;

WebSession::~WebSession() = default;

std::shared_ptr<WebSession> WebSession::shared()
{
    return sessionSlot().load();
}

void WebSession::setShared(std::shared_ptr<WebSession> session)
{
    sessionSlot().store(std::move(session));
}

} // namespace vitrane::ui
