#include "webbridge/views/WKWebView.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/network/URL.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/web/WebHost.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/serving/LoopbackMediaRelay.h"

namespace vitrane::webbridge {

namespace {

// Told by the page's document once it is parsed, with every script of its own run.
constexpr const char* documentLoadedHandler = "vitraneDocumentLoaded";

// Scripts kept for a page that loads: a page that never finishes loading keeps no more.
constexpr std::size_t waitingLimit = 64;

std::uint64_t nextTaskHash()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool hasScheme(std::string_view address, std::string_view scheme)
{
    return address.size() > scheme.size() && address[scheme.size()] == ':'
        && std::equal(scheme.begin(), scheme.end(), address.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::function<bool(const platform::web::Navigation&)> WKWebView::packageNavigationPolicy(const std::string& scheme)
{
    return [scheme](const platform::web::Navigation& navigation) {
        // What the package serves, in the page and in its frames; and the blank and inline
        // ("srcdoc") documents, which belong to the page that makes them. Nothing else loads:
        // neither another site nor a second window.
        const std::string_view address = navigation.uri;
        const bool allowed = !navigation.newWindow
            && (hasScheme(address, scheme) || address == "about:blank" || address == "about:srcdoc");
        if (!allowed)
            Logger::warning(std::string(navigation.newWindow ? "New window refused: " : "Navigation refused: ")
                + foundation::network::redactedURLText(address));
        return allowed;
    };
}

std::shared_ptr<WKWebView> WKWebView::make(const Options& options)
{
    auto host = platform::web::WebHost::create({
        .inspectable = options.isInspectable,
        .showsScrollIndicators = options.showsScrollIndicators,
        .trustedOrigins = {},
    });
    if (!host)
        return nullptr;
    return std::make_shared<WKWebView>(std::move(host));
}

WKWebView::WKWebView(std::shared_ptr<platform::web::WebHost> host)
    : host_(std::move(host))
{
}

WKWebView::~WKWebView()
{
    if (const auto coordinator = coordinator_.lock()) {
        for (const auto hash : runningTasks_)
            coordinator->stop(hash);
    }
}

void WKWebView::connect(
    const std::shared_ptr<ContentCoordinator>& coordinator, const std::string& scriptName, const std::string& scheme)
{
    coordinator_ = coordinator;
    const std::weak_ptr<ContentCoordinator> weakCoordinator = coordinator;
    // Only pages of the bridge's scheme may post: the host refuses messages while its page is
    // anything else (a page a link led to, say).
    host_->addMessageHandler(scriptName, [weakCoordinator](const std::string& body, platform::web::MessageReply reply) {
        const auto coordinator = weakCoordinator.lock();
        if (!coordinator) {
            reply.fail("The page's web view is gone.");
            return;
        }
        coordinator->didReceive(body, [reply](std::optional<std::string> result, std::optional<std::string> error) {
            // The page reads a reply as JSON text and an error as its text.
            if (error)
                reply.fail(*error);
            else
                reply.answer(result.value_or(""));
        });
    });
    const std::weak_ptr<WKWebView> weakSelf = weak_from_this();
    const platform::web::SchemeHandler serve
        = [weakSelf](const platform::web::SchemeRequest& request, platform::web::SchemeResponder respond) {
              const auto self = weakSelf.lock();
              const auto coordinator = self ? self->coordinator_.lock() : nullptr;
              if (!coordinator) {
                  respond(platform::web::SchemeResponse::failure("The page's web view is gone."));
                  return;
              }
              // The host learns of a finished request when it answers; until then a close stops it.
              const auto hash = nextTaskHash();
              self->runningTasks_.insert(hash);
              coordinator->start(SchemeTask{hash, request,
                  [weakSelf, hash, respond = std::move(respond)](platform::web::SchemeResponse response) {
                      if (const auto owner = weakSelf.lock())
                          owner->runningTasks_.erase(hash);
                      respond(std::move(response));
                  }});
          };
    host_->registerScheme(scheme, serve);
    host_->setNavigationPolicy(packageNavigationPolicy(scheme));
    if (!hearsDocuments_) {
        hearsDocuments_ = true;
        host_->addMessageHandler(
            documentLoadedHandler, [weakSelf](const std::string&, platform::web::MessageReply reply) {
                reply.answer("");
                if (const auto self = weakSelf.lock())
                    self->documentLoaded();
            });
        // At the document's end, as the page's DOMContentLoaded: after its deferred scripts too.
        host_->addUserScript(
            std::string("window.webkit.messageHandlers.") + documentLoadedHandler + ".postMessage(\"\");",
            platform::web::WebHost::InjectionTime::documentEnd, false);
    }
    // The page's media reach the same handler through the relay (the media player reads no
    // custom scheme). Without a relay, media under the scheme stay unplayable; the rest works.
    if (!mediaRelay_) {
        mediaRelay_ = LoopbackMediaRelay::start(scheme, serve);
        if (mediaRelay_)
            host_->addUserScript(mediaRelay_->pageScript(), platform::web::WebHost::InjectionTime::documentStart, true);
        else
            Logger::error("No loopback port for the page's media: videos under " + scheme + ": cannot play.");
    }
}

void WKWebView::load(const std::string& address, double timeoutSeconds)
{
    ++loads_;
    awaitingDocument_ = hearsDocuments_;
    host_->load(address);
    const auto generation = loads_;
    const std::weak_ptr<WKWebView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(timeoutSeconds, [weakSelf, generation] {
        const auto self = weakSelf.lock();
        if (self && self->loads_ == generation && self->host_->isLoading())
            self->host_->stopLoading();
    });
}

void WKWebView::evaluate(
    const std::string& script, std::function<void(const platform::web::EvaluationResult&)> completion)
{
    if (host_->isClosed()) {
        Logger::debug("Script not evaluated: the page is closed");
        return;
    }
    if (!awaitingDocument_) {
        host_->evaluateJavaScript(script, std::move(completion));
        return;
    }
    if (waiting_.size() == waitingLimit) {
        Logger::warning("Script for a loading page dropped: " + std::to_string(waitingLimit) + " wait already");
        waiting_.erase(waiting_.begin());
    }
    waiting_.push_back({script, std::move(completion)});
}

void WKWebView::documentLoaded()
{
    awaitingDocument_ = false;
    for (auto& waiting : std::exchange(waiting_, {}))
        evaluate(waiting.script, std::move(waiting.completion));
}

void WKWebView::close()
{
    waiting_.clear();
    awaitingDocument_ = false;
    if (const auto coordinator = coordinator_.lock()) {
        for (const auto hash : runningTasks_)
            coordinator->stop(hash);
    }
    runningTasks_.clear();
    host_->close();
}

bool WKWebView::isClosed() const
{
    return host_->isClosed();
}

} // namespace vitrane::webbridge
