#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/web/SchemeHandler.h"
#include "webbridge/messages/ErrorObject.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/session/CommandEvents.h"

namespace platform::web {
struct EvaluationResult;
}

namespace vitrane::webbridge {

class UIWebView;
class WebServingService;

// How a posted message is answered: a result text or an error text, once.
using ReplyHandler = CommandCompletion;

// Evaluates a script in the page; the completion comes on the main thread.
using ScriptEvaluator = std::function<void(
    const std::string& script, std::function<void(const platform::web::EvaluationResult&)> completion)>;

// The page's value as JSON text ("" when it gave none), or why the evaluation failed.
using SendResult = foundation::Result<std::string, ErrorObject>;
using SendCompletion = std::function<void(const SendResult&)>;

// A failed evaluation in the page: code 1, the page's error text as description.
inline constexpr const char* scriptErrorDomain = "VitraneScriptErrorDomain";

// One request of the page under the bridge's scheme; `hash` tells it apart while it runs.
struct SchemeTask {
    std::uint64_t hash = 0;
    platform::web::SchemeRequest request;
    platform::web::SchemeResponder respond;
};

// The bridge's end inside one web view: it turns what the page posts into commands (or
// free-form messages, for actions it does not know) and answers each exactly once, serves the
// page's files, and calls into the page. Made with std::make_shared: its tasks hold it.
class ContentCoordinator final : public std::enable_shared_from_this<ContentCoordinator> {
public:
    explicit ContentCoordinator(
        std::shared_ptr<const WebServingService> webServingService, std::shared_ptr<UIWebView> uiWebView = nullptr);
    ~ContentCoordinator();
    ContentCoordinator(const ContentCoordinator&) = delete;
    ContentCoordinator& operator=(const ContentCoordinator&) = delete;

    const WebServingService& webServingService() const { return *webServingService_; }

    // The view's current description; message tasks read it on workers while the main thread
    // replaces it, so each reader gets its own reference.
    std::shared_ptr<UIWebView> uiWebView() const;
    void setUIWebView(std::shared_ptr<UIWebView> view);

    // A page posted `body` (its JSON text): handled in a task of its own on a worker, answered
    // once through `reply`.
    void didReceive(std::string body, ReplyHandler reply);
    // The same steps on the calling thread; completes when the command it queued has run (at
    // once when the body is answered without one).
    foundation::Future<std::monostate> receive(std::string_view body, ReplyHandler reply);
    // The free-form message the application receives for `json`: the object with
    // "webViewIdentifier" set to the view's identifier, pretty-printed. Fails with invalidJSON
    // for anything but an object, with webViewIdentifierInjection without a view.
    foundation::Result<std::string, ErrorObject> injectWebViewIdentifier(std::string_view json) const;

    // Main thread. Served on a worker; the answer is delivered on the main thread unless the
    // task was stopped by then, on success and failure alike.
    void start(SchemeTask task);
    void stop(std::uint64_t taskHash);
    // Stopped tasks whose answer has not come yet (main thread).
    const std::vector<std::uint64_t>& cancelledTaskHashValues() const { return cancelledTaskHashValues_; }

    // Main thread. Calls `<scriptName>.trigger(<the message's JSON>)` in the page; the completion
    // is called at most once. Nothing happens for a message that cannot be written, and without
    // a session configuration the view's order becomes none and its error invalidConfiguration.
    template <typename Message>
    void send(const Message& message, const ScriptEvaluator& evaluate, SendCompletion completion)
    {
        sendSerialized(serializedData(message), evaluate, std::move(completion));
    }
    void sendSerialized(
        std::optional<SerializedData> message, const ScriptEvaluator& evaluate, SendCompletion completion);

private:
    foundation::Future<std::monostate> forwardUnknownAction(std::string_view body, const ReplyHandler& reply);
    void deliver(const SchemeTask& task, const foundation::Result<platform::web::SchemeResponse, ErrorObject>& served);
    std::string currentWebViewIdentifier() const;

    const std::shared_ptr<const WebServingService> webServingService_;
    mutable std::mutex uiWebViewMutex_;
    std::shared_ptr<UIWebView> uiWebView_;
    std::vector<std::uint64_t> cancelledTaskHashValues_;
};

} // namespace vitrane::webbridge
