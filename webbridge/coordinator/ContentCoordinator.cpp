#include "webbridge/coordinator/ContentCoordinator.h"

#include <algorithm>
#include <utility>

#include <boost/json/value.hpp>

#include "foundation/json/JSON.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/web/WebHost.h"
#include "webbridge/coordinator/UIWebView.h"
#include "webbridge/messages/DataRequestObject.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/WebServingService.h"
#include "webbridge/session/CommandInvoker.h"
#include "webbridge/session/SKCommand.h"
#include "webbridge/session/Session.h"

namespace vitrane::webbridge {

namespace {

using Done = foundation::Future<std::monostate>;

constexpr const char* unserializableErrorReply = "Unable to serialize the error response object to a JSON string";

Done done()
{
    return Done::withValue(std::monostate{});
}

template <typename Event> std::unique_ptr<Commandable> command(Event event)
{
    return std::make_unique<SKCommand>(std::move(event));
}

template <typename Model, typename Event>
std::unique_ptr<Commandable> modelCommand(const SerializableParam& params, const ReplyHandler& reply)
{
    return command(Event(*params.model<Model>(), reply));
}

// The command of a decoded request, answering through `reply`.
std::unique_ptr<Commandable> commandFor(
    const SerializableParam& params, const ReplyHandler& reply, const std::function<std::string()>& webViewIdentifier)
{
    using Case = SerializableParam::Case;
    switch (params.kind()) {
    case Case::getDeviceInfo:
        return command(QueryDeviceEvent(reply));
    case Case::disableAutoRefresh:
        return command(DisableAutoRefreshEvent(reply));
    case Case::bridgeReady:
        return modelCommand<BridgeReadyModel, BridgeReadyEvent>(params, reply);
    case Case::trackAction:
        return modelCommand<TrackActionModel, TrackActionEvent>(params, reply);
    case Case::trackState:
        return modelCommand<TrackStateModel, TrackStateEvent>(params, reply);
    case Case::statusBarAnimation:
        return modelCommand<StatusBarAnimationModel, StatusBarAnimationEvent>(params, reply);
    case Case::launchCamera:
        return modelCommand<LaunchCameraModel, LaunchCameraEvent>(params, reply);
    case Case::launchAppWithBundleId:
        return modelCommand<LaunchAppWithBundleIdModel, LaunchAppWithBundleIdEvent>(params, reply);
    case Case::launchUrlWithPath:
        return modelCommand<LaunchUrlWithPathModel, LaunchUrlWithPathEvent>(params, reply);
    case Case::launchPage:
        return command(LaunchPageEvent(*params.model<LaunchPageModel>(), webViewIdentifier(), reply));
    case Case::registerExitNotification:
        return command(ExitNotificationEvent(
            *params.model<ExitNotificationModel>(), ExitNotificationEvent::ActionType::register_, reply));
    case Case::clearExitNotification:
        return command(ExitNotificationEvent(
            *params.model<ExitNotificationModel>(), ExitNotificationEvent::ActionType::clear, reply));
    case Case::setLocaleForWebview:
        return modelCommand<LocaleInfoModel, LocaleInfoEvent>(params, reply);
    }
    return command(QueryDeviceEvent(reply));
}

Done run(std::unique_ptr<Commandable> command)
{
    auto& invoker = CommandInvoker::shared();
    invoker.addCommand(std::move(command));
    return invoker.execute();
}

void answer(const ReplyHandler& reply, std::optional<std::string> result, std::optional<std::string> error)
{
    if (reply)
        reply(std::move(result), std::move(error));
}

std::string printed(const ErrorObject& error)
{
    return error.domain + " " + std::to_string(error.code) + ": " + error.localizedDescription;
}

} // namespace

UIWebView::~UIWebView() = default;

ContentCoordinator::ContentCoordinator(
    std::shared_ptr<const WebServingService> webServingService, std::shared_ptr<UIWebView> uiWebView)
    : webServingService_(std::move(webServingService))
    , uiWebView_(std::move(uiWebView))
{
}

ContentCoordinator::~ContentCoordinator() = default;

std::shared_ptr<UIWebView> ContentCoordinator::uiWebView() const
{
    std::lock_guard lock(uiWebViewMutex_);
    return uiWebView_;
}

void ContentCoordinator::setUIWebView(std::shared_ptr<UIWebView> view)
{
    std::shared_ptr<UIWebView> replaced;
    std::lock_guard lock(uiWebViewMutex_);
    // The old one is released after the lock, should its end call back in.
    replaced = std::exchange(uiWebView_, std::move(view));
}

std::string ContentCoordinator::currentWebViewIdentifier() const
{
    const auto view = uiWebView();
    return view ? view->webViewIdentifier() : std::string();
}

// Posted messages ----------------------------------------------------------------------------

void ContentCoordinator::didReceive(std::string body, ReplyHandler reply)
{
    platform::DispatchQueue::global().async(
        [self = shared_from_this(), body = std::move(body), reply = std::move(reply)] { self->receive(body, reply); });
}

Done ContentCoordinator::receive(std::string_view body, ReplyHandler reply)
{
    const auto parsed = foundation::JSON::object(body);
    std::optional<RequestDecodingError> failure;
    SerializableParam params;
    if (!parsed || !foundation::JSON::isValidJSONObject(*parsed)) {
        failure = SKErrors::Serializable::invalidJSON;
    } else if (auto decoded = DataRequestObject::decode(body); decoded.isSuccess()) {
        params = decoded.value().params;
    } else {
        failure = decoded.error();
    }
    if (!failure)
        return run(commandFor(params, reply, [this] { return currentWebViewIdentifier(); }));

    if (const auto* kind = std::get_if<SKErrors::Serializable>(&*failure);
        kind && *kind == SKErrors::Serializable::invalidAction)
        return forwardUnknownAction(body, reply);
    // Without an error reply the page still gets its one answer, an empty one.
    answer(reply, std::nullopt, errorReplyText(errorObject(*failure)));
    Logger::debug("Unable to decode action: invalidAction");
    return done();
}

Done ContentCoordinator::forwardUnknownAction(std::string_view body, const ReplyHandler& reply)
{
    const auto parsed = foundation::JSON::object(body);
    const auto text = parsed ? foundation::JSON::prettyString(*parsed) : std::nullopt;
    if (!text) {
        if (auto errorText = errorReplyText(errorObject(SKErrors::Serializable::invalidJSON))) {
            answer(reply, std::nullopt, std::move(errorText));
            Logger::debug("Unable to convert json object to String: invalidJSON");
        } else {
            Logger::error(unserializableErrorReply);
            answer(reply, std::nullopt, unserializableErrorReply);
        }
        return done();
    }
    auto injected = injectWebViewIdentifier(*text);
    if (injected.isFailure()) {
        answer(reply, std::nullopt, injected.error().localizedDescription);
        return done();
    }
    return run(command(JSONMessageEvent(JSONMessageModel{std::move(injected).value()}, reply)));
}

foundation::Result<std::string, ErrorObject> ContentCoordinator::injectWebViewIdentifier(std::string_view json) const
{
    using Injected = foundation::Result<std::string, ErrorObject>;
    auto parsed = foundation::JSON::object(json);
    if (!parsed || !parsed->is_object())
        return Injected::failure(errorObject(SKErrors::Serializable::invalidJSON));
    // Read once: the main thread may replace the view meanwhile.
    const auto view = uiWebView();
    if (!view)
        return Injected::failure(errorObject(SKErrors::MessageHandler::webViewIdentifierInjection));
    parsed->as_object()["webViewIdentifier"] = view->webViewIdentifier();
    auto text = foundation::JSON::prettyString(*parsed);
    if (!text)
        return Injected::failure(errorObject(SKErrors::MessageHandler::webViewIdentifierInjection));
    return Injected::success(std::move(*text));
}

// Scheme tasks -------------------------------------------------------------------------------

void ContentCoordinator::start(SchemeTask task)
{
    platform::DispatchQueue::global().async([self = shared_from_this(), task = std::move(task)] {
        auto served = self->webServingService_->serve(task.request);
        platform::DispatchQueue::main().async(
            [self, task, served = std::move(served)] { self->deliver(task, served); });
    });
}

void ContentCoordinator::stop(std::uint64_t taskHash)
{
    cancelledTaskHashValues_.push_back(taskHash);
}

void ContentCoordinator::deliver(
    const SchemeTask& task, const foundation::Result<platform::web::SchemeResponse, ErrorObject>& served)
{
    // The web engine takes no call on a task it stopped, whether serving worked or not.
    const auto stopped = std::remove(cancelledTaskHashValues_.begin(), cancelledTaskHashValues_.end(), task.hash);
    if (stopped != cancelledTaskHashValues_.end()) {
        cancelledTaskHashValues_.erase(stopped, cancelledTaskHashValues_.end());
        return;
    }
    if (served.isFailure()) {
        if (task.respond)
            task.respond(platform::web::SchemeResponse::failure(served.error().localizedDescription));
        Logger::error("Failed serving web content with error: " + printed(served.error()));
        if (const auto view = uiWebView())
            view->setError(served.error());
        return;
    }
    if (task.respond)
        task.respond(served.value());
}

// Calls into the page ------------------------------------------------------------------------

void ContentCoordinator::sendSerialized(
    std::optional<SerializedData> message, const ScriptEvaluator& evaluate, SendCompletion completion)
{
    const auto location = std::source_location::current();
    const auto json = detail::utf8Text(std::move(message));
    if (!json)
        return;
    const auto configuration = Session::shared().configuration();
    if (!configuration) {
        const auto view = uiWebView();
        if (view)
            view->setActionNone();
        Logger::debug("Invalid session state: " + std::string(toString(Session::shared().sessionStatus())));
        if (view)
            view->setError(errorObject(SKErrors::Session::invalidConfiguration()));
        return;
    }
    // The JSON goes in as it is, so the page's trigger receives an object.
    const std::string script = configuration->scriptName + ".trigger(" + *json + ")";
    // Straight to the delegate, whatever level it asks for.
    if (const auto delegate = Logger::delegateSlot().get()) {
        delegate->log(Logger::Level::debug, Logger::fileName(location.file_name()), location.function_name(),
            location.line(), "Evaluating JavaScript:\n" + script);
    }
    if (!evaluate)
        return;
    evaluate(script,
        [weak = weak_from_this(), completion = std::move(completion)](const platform::web::EvaluationResult& result) {
            if (result.ok) {
                if (completion)
                    completion(SendResult::success(result.json));
                return;
            }
            const ErrorObject error{scriptErrorDomain, 1, result.error, std::nullopt, std::nullopt};
            if (completion)
                completion(SendResult::failure(error));
            if (const auto self = weak.lock()) {
                if (const auto view = self->uiWebView())
                    view->setError(error);
            }
        });
}

} // namespace vitrane::webbridge
