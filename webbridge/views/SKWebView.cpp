#include "webbridge/views/SKWebView.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/web/WebHost.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/SKSessionMessageDelegate.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/WKWebView.h"

namespace vitrane::webbridge {

std::string pageAddress(const std::string& scheme, const std::filesystem::path& indexFile, const std::string& route);

namespace {

constexpr double pageLoadTimeout = 60;

// Messages kept for the page's next update: a view never shown keeps no more.
constexpr std::size_t maximumPendingMessages = 64;

// Posted by the application as it shows its screensaver.
constexpr const char* screenSaverDidShow = "QVA.screenSaverDidShow";

// The application's activity as the page hears of it.
const std::array<std::pair<std::string_view, ui::LifecycleEventKind>, 5>& lifecycleNotifications()
{
    using K = ui::LifecycleEventKind;
    using N = platform::ApplicationNotification;
    static const std::array<std::pair<std::string_view, K>, 5> table{{
        {N::willResignActive, K::applicationWillResignActive},
        {N::didResignActive, K::applicationDidEnterBackground},
        {N::didBecomeActive, K::applicationDidBecomeActive},
        {N::willBecomeActive, K::applicationWillEnterForeground},
        {N::willTerminate, K::applicationWillTerminate},
    }};
    return table;
}

// The shown page: the web view's own view once the model has a base folder.
class SKWebViewContent final : public platform::ui::Component {
public:
    explicit SKWebViewContent(std::shared_ptr<SKWebView> view)
        : view_(std::move(view))
    {
    }
    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SKWebView"; }

private:
    std::shared_ptr<SKWebView> view_;
};

} // namespace

// The model ------------------------------------------------------------------------------------

SKWebViewModel::SKWebViewModel(Session* session)
    : session_(session ? *session : Session::shared())
{
}

void SKWebViewModel::setError(std::optional<ErrorObject> error)
{
    const bool reported = error.has_value();
    const std::optional<ErrorObject> told = error;
    error_.set(std::move(error));
    if (!reported)
        return;
    if (const auto delegate = session_.errorDelegate())
        delegate->didReport(*told);
}

void SKWebViewModel::configureBaseURL(const std::string& rootDirectory)
{
    const auto& session = session_;
    const auto configuration = session.configuration();
    if (!configuration) {
        Logger::debug("Invalid session state: " + std::string(toString(session.sessionStatus())));
        setError(errorObject(SKErrors::Session::invalidConfiguration()));
        return;
    }
    const std::string text = configuration->baseResourcePath
        + (rootDirectory.rfind('/', 0) == 0 ? rootDirectory : "/" + rootDirectory);
    // The content decides its folders, inside the package only: decided here, once, on the
    // decoded and resolved folder, which is all the web view ever serves.
    const auto resolved = WebContentFolder::resolve(configuration->baseResourcePath, rootDirectory);
    if (const auto* folder = resolved.folder()) {
        baseURL.set(*folder);
        return;
    }
    Logger::error("Invalid url path: " + text);
    if (std::holds_alternative<WebContentFolder::InvalidBase>(resolved.outcome))
        setError(errorObject(SKErrors::Loading::invalidURL(text)));
    else
        setError(errorObject(SKErrors::Loading::invalidRootDirectory()));
}

// The view -------------------------------------------------------------------------------------

std::shared_ptr<SKWebView> SKWebView::make(Arguments arguments)
{
    auto view = std::shared_ptr<SKWebView>(new SKWebView(std::move(arguments)));
    view->observeLifecycle();
    return view;
}

SKWebView::SKWebView(Arguments arguments)
    : arguments_(std::move(arguments))
    , viewModel_(std::make_shared<SKWebViewModel>(arguments_.session))
{
    Logger::debug(
        "SKWebView.init identifier=" + (arguments_.identifier ? arguments_.identifier->uuidString() : "nil"));
    if (arguments_.identifier && arguments_.session) {
        auto& session = *arguments_.session;
        auto preloaded = session.wkWebView(*arguments_.identifier);
        auto coordinator = session.contentCoordinator(*arguments_.identifier);
        if (preloaded && coordinator) {
            // Its page is loaded already.
            wkWebView_ = std::move(preloaded);
            contentCoordinator_ = std::move(coordinator);
            viewModel_->action.set(WebViewAction::none());
        } else {
            wkWebView_ = session.createWKWebView(*arguments_.identifier, arguments_.rootDirectory,
                arguments_.route.value_or(""), arguments_.isInspectable, arguments_.showsScrollIndicators);
            contentCoordinator_ = session.contentCoordinator(*arguments_.identifier);
        }
    }
    webViewFromSession_ = static_cast<bool>(wkWebView_);
    viewModel_->configureBaseURL(arguments_.rootDirectory);
}

SKWebView::~SKWebView() = default;

void SKWebView::observeLifecycle()
{
    const std::weak_ptr<SKWebView> weakSelf = weak_from_this();
    for (const auto& [name, kind] : lifecycleNotifications()) {
        observations_.push_back(platform::NotificationCenter::defaultCenter().observe(std::string(name), {},
            platform::DispatchQueue::main(), [weakSelf, kind](const platform::Notification&) {
                const auto self = weakSelf.lock();
                if (!self)
                    return;
                const ui::LifecycleEvent event(ui::LifecycleEventModel{std::string(foundation::rawValue(kind)), {}});
                if (auto data = serializedData(event))
                    self->sendMessage(std::move(*data));
            }));
    }
}

void SKWebView::sendMessage(SerializedData message)
{
    // Every message reaches the page, in order: a message does not replace the one still to be
    // sent before it, nor a pending load (the view would stay blank). Messages follow the load
    // and reach the page once its document is whole (WKWebView::evaluate).
    if (pendingMessages_.size() == maximumPendingMessages) {
        Logger::warning("Message dropped: " + std::to_string(maximumPendingMessages) + " wait for the page of "
            + arguments_.webViewIdentifier);
        pendingMessages_.erase(pendingMessages_.begin());
    }
    pendingMessages_.push_back(message);
    const auto& pending = viewModel_->action.get().value;
    if (std::holds_alternative<WebViewAction::Load>(pending)
        || std::holds_alternative<WebViewAction::Reload>(pending)) {
        Logger::debug("Message held: the page of " + arguments_.webViewIdentifier + " is still to be loaded");
        return;
    }
    viewModel_->action.set(WebViewAction::sendMessage(std::move(message)));
    scheduleUpdate();
}

void SKWebView::load(const std::string& rootDirectory)
{
    viewModel_->configureBaseURL(rootDirectory);
    viewModel_->action.set(WebViewAction::load());
    scheduleUpdate();
}

void SKWebView::reload()
{
    viewModel_->action.set(WebViewAction::reload());
    scheduleUpdate();
}

platform::ui::View SKWebView::view()
{
    return platform::ui::makeView(std::make_shared<SKWebViewContent>(shared_from_this()));
}

platform::ui::View SKWebViewContent::body(platform::ui::BodyContext& context) const
{
    const auto& model = *view_->viewModel();
    context.dependOn(model.baseURL);
    if (!model.baseURL.get())
        return platform::ui::EmptyView();
    return view_->platformView();
}

platform::ui::View SKWebView::platformView()
{
    // Whether the page is drawn with the web view the session gave or with one of its own.
    Logger::debug(std::string("WebView.init wkWebView=") + (webViewFromSession_ ? "true" : "false"));
    if (!wkWebView_ || wkWebView_->isClosed())
        makePlatformView();
    if (contentCoordinator_)
        contentCoordinator_->setUIWebView(std::make_shared<WebView>(arguments_.webViewIdentifier, viewModel_));
    scheduleUpdate();
    // No web view can be made here (no display its processes reach, or no sandbox they can start
    // in): the page shows why, as a web view shows a page it cannot load.
    if (!wkWebView_)
        return platform::web::WebHost::unavailablePage();
    return wkWebView_->host().view();
}

void SKWebView::makePlatformView()
{
    Session& session = arguments_.session ? *arguments_.session : Session::shared();
    auto webView = WKWebView::make(
        {.isInspectable = arguments_.isInspectable, .showsScrollIndicators = arguments_.showsScrollIndicators});
    if (!webView)
        return;
    if (const auto configuration = session.configuration()) {
        if (!contentCoordinator_ && viewModel_->baseURL.get())
            contentCoordinator_ = std::make_shared<ContentCoordinator>(
                std::make_shared<ConcreteWebServingService>(*viewModel_->baseURL.get()));
        if (contentCoordinator_)
            webView->connect(contentCoordinator_, configuration->scriptName, configuration->scheme);
    } else {
        Logger::debug("Invalid session state: " + std::string(toString(session.sessionStatus())));
        viewModel_->setError(errorObject(SKErrors::Session::invalidConfiguration()));
    }
    Logger::unfiltered(Logger::Level::info, "Listening for Screensaver to close WKWebView via SPI");
    const std::weak_ptr<WKWebView> weakWebView = webView;
    // Posted from any thread; the page is closed on the main thread, where web views live.
    observations_.push_back(platform::NotificationCenter::defaultCenter().observe(
        std::string(screenSaverDidShow), {}, std::nullopt, [weakWebView](const platform::Notification&) {
            Logger::unfiltered(Logger::Level::warning, "Closing WKWebView via SPI");
            platform::DispatchQueue::main().async([weakWebView] {
                if (const auto webView = weakWebView.lock())
                    webView->close();
            });
        }));
    wkWebView_ = std::move(webView);
    webViewFromSession_ = false;
}

std::optional<std::filesystem::path> SKWebView::retrieveIndexFileURL() const
{
    const auto& base = viewModel_->baseURL.get();
    if (!base)
        return std::nullopt;
    const Session& session = arguments_.session ? *arguments_.session : Session::shared();
    const auto found = session.retrieveIndexFileURL(*base);
    if (!found)
        viewModel_->setError(errorObject(SKErrors::Loading::unableToFindHTMLPath()));
    return found;
}

void SKWebView::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    const std::weak_ptr<SKWebView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->updateScheduled_ = false;
            self->update();
        }
    });
}

void SKWebView::update()
{
    // Orders wait for the page to be shown.
    if (!wkWebView_)
        return;
    auto& model = *viewModel_;
    const WebViewAction action = model.action.get();
    if (action.isNone())
        return;
    Session& session = arguments_.session ? *arguments_.session : Session::shared();
    if (std::holds_alternative<WebViewAction::SendMessage>(action.value)) {
        model.action.set(WebViewAction::none());
        for (const auto& message : std::exchange(pendingMessages_, {}))
            deliver(message);
        return;
    }
    // Load or reload.
    const auto configuration = session.configuration();
    if (!configuration) {
        pendingMessages_.clear();
        model.action.set(WebViewAction::none());
        Logger::debug("Invalid session state: " + std::string(toString(session.sessionStatus())));
        model.setError(errorObject(SKErrors::Session::invalidConfiguration()));
        return;
    }
    const auto index = retrieveIndexFileURL();
    if (!index) {
        pendingMessages_.clear();
        model.action.set(WebViewAction::none());
        Logger::error("Unable to find index.html");
        model.setError(errorObject(SKErrors::Loading::unableToFindHTMLPath()));
        return;
    }
    const std::string address = pageAddress(configuration->scheme, *index, arguments_.route.value_or(""));
    const std::weak_ptr<SKWebView> weakSelf = weak_from_this();
    const std::weak_ptr<WKWebView> weakWebView = wkWebView_;
    platform::DispatchQueue::main().async([weakSelf, weakWebView, address, held = std::exchange(pendingMessages_, {})] {
        const auto webView = weakWebView.lock();
        if (!webView)
            return;
        webView->load(address, pageLoadTimeout);
        if (const auto self = weakSelf.lock()) {
            for (const auto& message : held)
                self->deliver(message);
        }
    });
    model.action.set(WebViewAction::none());
}

void SKWebView::deliver(const SerializedData& message)
{
    if (!contentCoordinator_)
        return;
    const std::weak_ptr<SKWebViewModel> weakModel = viewModel_;
    const std::weak_ptr<WKWebView> weakWebView = wkWebView_;
    contentCoordinator_->sendSerialized(
        message,
        [weakWebView](const std::string& script, std::function<void(const platform::web::EvaluationResult&)> done) {
            if (const auto webView = weakWebView.lock())
                webView->evaluate(script, std::move(done));
        },
        [weakModel](const SendResult& result) {
            if (result.isFailure()) {
                if (const auto kept = weakModel.lock())
                    kept->setError(result.error());
            }
        });
}

// The coordinator's view ---------------------------------------------------------------------------

WebView::WebView(std::string webViewIdentifier, std::weak_ptr<SKWebViewModel> viewModel)
    : webViewIdentifier_(std::move(webViewIdentifier))
    , viewModel_(std::move(viewModel))
{
}

void WebView::setActionNone()
{
    if (const auto model = viewModel_.lock())
        model->action.set(WebViewAction::none());
}

void WebView::setError(const ErrorObject& error)
{
    if (const auto model = viewModel_.lock())
        model->setError(error);
}

} // namespace vitrane::webbridge
