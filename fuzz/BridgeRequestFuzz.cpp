// What web pages post to the bridge, picked by the first byte:
//  '0' the rest is a posted body: it reads as a command, an unknown action or a coding error,
//      never anything else; a command written back in the posted form reads equal, and its
//      case-name form reads as an unknown action; a web view's coordinator receiving it answers
//      it exactly once; the application's content-reset handler answers it {"success":true} or
//      fails with an error;
//  '1' the second byte picks a bridge record ('a' the first, 'b' the next, ...; see `records`)
//      and the rest is read, written and read back equal; serializedString() writes the same text.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <variant>

#include <filesystem>

#include <glib.h>

#include "app/signkit/SignKitManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/coordinator/UIWebView.h"
#include "webbridge/messages/DataRequestObject.h"
#include "webbridge/messages/DidDismissPageMessage.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/WebViewLoggingMessageHandler.h"

namespace {

using namespace vitrane::webbridge;

// The posted form of a command: {"action": one of its names, "params": its model}.
std::string postedForm(const SerializableParam& param)
{
    std::string action;
    for (const auto candidate : foundation::allCases<SerializableParam::Action>()) {
        if (SerializableParam::caseFor(candidate) == param.kind()) {
            action = std::string(foundation::rawValue(candidate));
            break;
        }
    }
    std::string params = "null";
    std::visit(
        [&](const auto& model) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(model)>, std::monostate>) {
                const auto written = serializedString(model);
                fuzz::check(written.has_value(), "a read model writes");
                params = *written;
            }
        },
        param.payload());
    return R"({"action":")" + action + R"(","params":)" + params + "}";
}

class FuzzedWebView final : public UIWebView {
public:
    std::string webViewIdentifier() const override { return "fuzzed-view"; }
    void setActionNone() override { }
    void setError(const ErrorObject&) override { }
};

// The session has no message delegate here, so every command answers at once with an error.
void checkReceived(std::string_view body)
{
    auto coordinator = std::make_shared<ContentCoordinator>(
        std::make_shared<ConcreteWebServingService>("/nonexistent"), std::make_shared<FuzzedWebView>());
    auto replies = std::make_shared<std::atomic<int>>(0);
    const auto ran
        = coordinator->receive(body, [replies](std::optional<std::string> result, std::optional<std::string> error) {
              fuzz::check(!(result && error), "a reply is a result or an error");
              ++*replies;
          });
    fuzz::check(ran.wait(platform::DispatchTime::now() + std::chrono::seconds(10)).has_value(), "receiving ends");
    fuzz::check(*replies == 1, "every body is answered exactly once");
}

// A manager over a session of its own, with nothing shown: a reset stops and restarts nothing
// that matters, so the handler's answer depends on the text alone.
vitrane::app::SignKitManager& resetHandler()
{
    // Kept for the whole process and never destroyed: the dispatch queues its defaults use are
    // gone by the time static objects are destroyed.
    static auto* session = new Session;
    static auto* manager = [] {
        vitrane::app::SignKitManager::Collaborators collaborators;
        collaborators.session = session;
        const auto folder = std::filesystem::temp_directory_path() / "bridge-request-fuzz";
        collaborators.userDefaults = std::make_shared<platform::UserDefaults>("standard", folder / "defaults");
        return new std::shared_ptr<vitrane::app::SignKitManager>(
            vitrane::app::SignKitManager::make(std::move(collaborators)));
    }();
    return **manager;
}

void checkHandled(std::string_view body)
{
    const auto handled = resetHandler().handle(std::string(body));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Its main-queue steps run here, on the thread of the main context.
    while (!handled.isCompleted() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    const auto answer = handled.peek();
    fuzz::check(answer.has_value(), "the reset handler answers");
    if (answer->isSuccess()) {
        fuzz::check(
            answer->value() == std::pair<std::string, bool>(R"({"success":true})", true), "a reset answers success");
    } else {
        fuzz::check(!answer->error().domain.empty(), "a refused message fails with an error");
        fuzz::check(errorReplyText(answer->error()).has_value(), "and the page can be told");
    }
}

void checkBody(std::string_view body)
{
    checkReceived(body);
    checkHandled(body);
    const auto read = DataRequestObject::decode(body);
    if (read.isFailure()) {
        const auto error = errorObject(read.error());
        if (std::holds_alternative<SKErrors::Serializable>(read.error()))
            fuzz::check(error.code == 400, "an unknown action is invalidAction");
        else
            fuzz::check(error.code >= 1000 && error.code <= 1003, "a reading failure has a coding error's code");
        fuzz::check(errorReplyText(error).has_value(), "every failure has an error reply");
        return;
    }
    const auto& request = read.value();
    const auto again = DataRequestObject::decode(postedForm(request.params));
    fuzz::check(again.isSuccess() && again.value() == request, "a command posted again reads equal");
    const auto written = serializedString(request);
    fuzz::check(written.has_value(), "a command writes");
    const auto back = DataRequestObject::decode(*written);
    fuzz::check(back.isFailure() && std::holds_alternative<SKErrors::Serializable>(back.error()),
        "the written form is no posted body");
}

template <typename T> void checkRecord(std::string_view text)
{
    const auto record = fuzz::checkRoundTrip<T>(text);
    if (!record)
        return;
    const auto serialized = serializedString(*record);
    const auto encoded = foundation::coding::encode(*record);
    fuzz::check(serialized.has_value() && encoded.isSuccess() && *serialized == encoded.value(),
        "serializedString writes the coded text");
}

using Records
    = std::tuple<TrackActionModel, TrackStateModel, ChangeWindowRectWithAnimationModel, StatusBarAnimationModel,
        JSONMessageModel, LaunchAppWithBundleIdModel, LaunchCameraModel, LaunchPageModel, LaunchUrlWithPathModel,
        BridgeReadyModel, ExitNotificationModel, LocaleInfoModel, vitrane::ui::AccessibilitySettingsModel,
        QueryDeviceResponseModel, ResponseObject, DataResponseObject<QueryDeviceResponseModel>,
        DataResponseObject<JSONMessageModel>, ErrorResponseObject, vitrane::ui::LifecycleEvent,
        vitrane::ui::AccessibilitySettingsEvent, DidDismissPageMessage, DidDismissPageMessageParameters>;

template <std::size_t... I> void checkRecordAt(std::size_t index, std::string_view text, std::index_sequence<I...>)
{
    (void)((I == index ? (checkRecord<std::tuple_element_t<I, Records>>(text), true) : false) || ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto selector = input.byte();
    if (selector % 4 == 1) {
        // A page's log line: any body is logged or dropped, never more.
        vitrane::webbridge::WebViewLoggingMessageHandler::didReceive(
            vitrane::webbridge::WebViewLoggingMessageHandler::name, input.rest());
        return 0;
    }
    if (selector % 2 == 0) {
        checkBody(input.rest());
        return 0;
    }
    constexpr auto count = std::tuple_size_v<Records>;
    const auto index = static_cast<std::uint8_t>(input.byte() - 'a') % count;
    checkRecordAt(index, input.rest(), std::make_index_sequence<count>{});
    return 0;
}
