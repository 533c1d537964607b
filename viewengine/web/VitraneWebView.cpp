#include "viewengine/web/VitraneWebView.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

#include "foundation/coding/Coding.h"
#include "platform/accessibility/AccessibilitySettings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/actions/Action.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/WebViewInfo.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/web/WebEvents.h"
#include "viewengine/web/WebSession.h"

namespace vitrane::ui {

using platform::ui::View;

// The web view a view shows, kept as view state: the same one while the request and the session
// stay, released to the session when either changes or the view goes away. Also the view's
// presenter registration while it is shown.
struct VitraneWebView::WebViewSlot {
    std::weak_ptr<WebSession> session;
    std::optional<WebViewRequest> request;
    std::shared_ptr<SessionWebView> webView;
    // Counts the web views this slot was given, so that each shows (and appears) as a view of its own.
    std::size_t generation = 0;
    platform::AnyCancellable presenter;

    WebViewSlot() = default;
    WebViewSlot(const WebViewSlot&) = delete;
    WebViewSlot& operator=(const WebViewSlot&) = delete;
    ~WebViewSlot() { release(); }

    std::shared_ptr<SessionWebView> webViewFor(const std::shared_ptr<WebSession>& current, const WebViewRequest& asked)
    {
        if (webView && session.lock() == current && request == asked)
            return webView;
        release();
        webView = current->webView(asked);
        if (webView) {
            session = current;
            request = asked;
            ++generation;
        }
        return webView;
    }

    void release()
    {
        if (webView) {
            if (const auto owner = session.lock())
                owner->releaseWebView(webView);
        }
        webView.reset();
        request.reset();
        session.reset();
    }
};

namespace {

// Said once per process: every web-content view would say it on every evaluation.
void reportMissingSession()
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        Logger::log(LogType::error, "No web session is installed: web content views show nothing.");
}

template <typename Message> void sendEncoded(const Message& message, SessionWebView& webView, bool logged)
{
    const auto json = foundation::coding::encode(message);
    if (json.isFailure()) {
        Logger::log(LogType::error, "Couldn't write a message for a web view: " + json.error().description());
        return;
    }
    if (logged)
        Logger::log(LogType::info, "Sending " + json.value() + " to web view");
    webView.sendMessage(json.value());
}

} // namespace

VitraneWebView::VitraneWebView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , geometry_(std::move(geometry))
{
}

std::string VitraneWebView::route() const
{
    const auto stored = platform::UserDefaults::standard()->stringForKey(
        std::string(UserDefaultsKey::userSelectionLocaleWebViewRouteKey));
    if (stored)
        return *stored;
    return resolvedValue(*this, &ViewData::webViewInfo).routePath;
}

std::optional<std::filesystem::path> VitraneWebView::webDirectory() const
{
    const std::string folder = resolvedValue(
        *this, [this](const ViewData& node) { return contentProvider().webContentPath(node, node.viewKey()); });
    if (folder.empty())
        return std::nullopt;
    return std::filesystem::path(folder);
}

std::string VitraneWebView::webViewIdentifier() const
{
    return data().identifier().uuidString();
}

std::optional<WebViewRequest> VitraneWebView::webViewRequest(bool isInspectable) const
{
    auto directory = webDirectory();
    if (!directory)
        return std::nullopt;
    WebViewRequest request;
    request.directory = std::move(*directory);
    request.route = route();
    if (allowPreloading && resolvedValue(*this, &ViewData::webViewInfo).preLoadsWebContent)
        request.preloadIdentifier = webViewIdentifier();
    request.webViewIdentifier = webViewIdentifier();
    request.isInspectable = isInspectable;
    request.showsScrollIndicators = resolvedValue(*this, &ViewData::showsIndicators);
    return request;
}

void VitraneWebView::sendAccessibilitySettings(SessionWebView& webView) const
{
    sendEncoded(AccessibilitySettingsEvent::current(), webView, true);
}

void VitraneWebView::sendLifecycleEvent(const std::string& event, SessionWebView& webView) const
{
    sendEncoded(LifecycleEvent({event, webViewIdentifier()}), webView, false);
}

void VitraneWebView::publishPriceBindings(WebSession& session) const
{
    const WebViewInfo info = resolvedValue(*this, &ViewData::webViewInfo);
    const std::array<std::pair<const char*, const std::string*>, 3> bindings{{
        {"fullPriceBinding", &info.fullPriceBinding},
        {"installmentPriceBinding", &info.installmentPriceBinding},
        {"installmentTermsBinding", &info.installmentTermsBinding},
    }};
    for (const auto& [key, binding] : bindings) {
        session.setSharedStoreValue(
            key, binding->empty() ? std::string() : contentProvider().text(*binding, data(), StateProperties{}));
    }
}

void VitraneWebView::announceHostEvent(const std::shared_ptr<CompositeSettings>& settings) const
{
    if (settings)
        settings->webViewHostEventPublisher.send({webViewIdentifier(), WebViewHostEvent::accessibilitySettingsChanged});
}

View VitraneWebView::webViewContent(const std::shared_ptr<SessionWebView>& webView, std::size_t generation) const
{
    const VitraneWebView self = *this;
    return webViewHostEvents(
        webView->view(), data_, [self, webView](WebViewHostEvent) { self.sendAccessibilitySettings(*webView); })
        .onAppear([self, webView] { self.sendLifecycleEvent("viewDidAppear", *webView); })
        .onDisappear([self, webView] { self.sendLifecycleEvent("viewDidDisappear", *webView); })
        // Another web view is another view: the old one disappears and the new one appears.
        .id(platform::ui::ViewId("webView." + std::to_string(generation)));
}

View VitraneWebView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    bool isInspectable = false;
    if (settings) {
        context.dependOn(settings->isWebViewInspectable);
        isInspectable = settings->isWebViewInspectable.get();
    }
    const auto slot = *context.state<std::shared_ptr<WebViewSlot>>(std::make_shared<WebViewSlot>());

    std::vector<View> content;
    if (const auto request = webViewRequest(isInspectable)) {
        if (const auto session = WebSession::shared()) {
            if (const auto webView = slot->webViewFor(session, *request))
                content.push_back(webViewContent(webView, slot->generation));
        } else {
            slot->release();
            reportMissingSession();
        }
    } else {
        slot->release();
    }
    View view = applyCommonViewBehaviour(
        platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, std::move(content)), data_,
        contentProvider_, settings);

    const VitraneWebView self = *this;
    const auto announce = [self, settings] { self.announceHostEvent(settings); };
    const auto accessibility = platform::AccessibilitySettings::shared();
    view = receiving(view, "accessibilityDisplayOptions", accessibility->displayOptionsChanged(),
        [announce](const platform::Void&) { announce(); });
    view = receiving(
        view, "screenReaderEnabled", accessibility->screenReaderEnabled(), [announce](const bool&) { announce(); });
    view = receiving(
        view, "reduceMotionEnabled", accessibility->reduceMotionEnabled(), [announce](const bool&) { announce(); });

    const std::weak_ptr<WebViewSlot> weakSlot = slot;
    return view
        .onAppear([self, settings, weakSlot, announce] {
            const auto session = WebSession::shared();
            if (session)
                self.publishPriceBindings(*session);
            // The presenter of this web view's page: a request runs a view-presentation action for
            // the tag with this page's settings.
            if (const auto kept = weakSlot.lock(); kept && session && settings) {
                kept->presenter = session->registerNativeViewPresenter(self.webViewIdentifier(),
                    [settings, provider = self.contentProvider_](const std::string& viewTag, bool isPresented) {
                        Action action;
                        action.action = Action::ActionType::viewPresentation;
                        action.identifierType = Action::IdentifierType::viewTag;
                        action.viewTag = viewTag;
                        action.viewPresentationInfo.isPresented = isPresented;
                        action.perform(settings, provider);
                    });
            }
            announce();
        })
        .onDisappear([weakSlot] {
            if (const auto kept = weakSlot.lock())
                kept->presenter.cancel();
        });
}

} // namespace vitrane::ui
