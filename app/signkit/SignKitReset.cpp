// The reset-content message: the package reloaded, every web view rebuilt, or the asking one.
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "app/document/Document.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/SignKitDisplay.h"
#include "app/signkit/SignKitManager.h"
#include "app/signkit/SignKitManagerErrors.h"
#include "app/signkit/WebViewResetContentMessage.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/node/ViewData.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/Session.h"

namespace vitrane::app {

using foundation::logging::Log;
using webbridge::DataResponseObject;
using webbridge::DelegateAnswer;
using webbridge::ErrorObject;
using webbridge::JSONMessageModel;
using webbridge::SKErrors;

namespace {

using ResetResult = SignKitManager::ResetResult;
using HandleResult = SignKitManager::HandleResult;
using Kind = WebViewResetContentMessageParameters::ResetContentKind;

foundation::Future<HandleResult> handleFailure(ErrorObject error)
{
    return foundation::Future<HandleResult>::withValue(HandleResult::failure(std::move(error)));
}

ResetResult resetFailure(const SignKitManagerErrors::Reset& error)
{
    return ResetResult::failure(error.errorObject());
}

std::string signKitLine(std::string_view text)
{
    return std::string(SignKitManager::logPrefix) + std::string(text);
}

// {"success":true} as the bridge writes its plain success object, with the flag.
HandleResult successReply()
{
    const auto text = webbridge::serializedString(webbridge::ResponseObject{true});
    if (!text)
        return HandleResult::failure(webbridge::errorObject(SKErrors::Serving::invalidResponse));
    return HandleResult::success({*text, true});
}

} // namespace

DelegateAnswer<DataResponseObject<JSONMessageModel>> SignKitManager::didReceiveMessage(const JSONMessageModel& other)
{
    using Answer = foundation::Result<DataResponseObject<JSONMessageModel>, ErrorObject>;
    return handle(other.jsonString).map([](const HandleResult& handled) {
        if (handled.isFailure())
            return Answer::failure(handled.error());
        DataResponseObject<JSONMessageModel> reply(JSONMessageModel{handled.value().first});
        reply.success = handled.value().second;
        return Answer::success(std::move(reply));
    });
}

foundation::Future<HandleResult> SignKitManager::handle(const std::string& jsonMessage)
{
    boost::system::error_code parseError;
    const auto parsed = boost::json::parse(jsonMessage, parseError);
    if (parseError) {
        // The decoder reports the parser's failure in the coding form.
        const auto read = foundation::coding::decode<WebViewResetContentMessage>(jsonMessage);
        return handleFailure(read.isFailure() ? webbridge::errorObject(read.error())
                                              : webbridge::errorObject(SKErrors::Serializable::invalidJSON));
    }
    const auto* object = parsed.if_object();
    const auto* action = object && !object->empty() ? object->if_contains("action") : nullptr;
    if (!action || !action->is_string() || action->get_string() != WebViewResetContentMessage::resetContentAction)
        return handleFailure(webbridge::errorObject(SKErrors::Serializable::invalidAction));
    const auto read = foundation::coding::decodeValue<WebViewResetContentMessage>(parsed);
    if (read.isFailure())
        return handleFailure(webbridge::errorObject(read.error()));
    const auto& message = read.value();
    const auto self = shared_from_this();
    const auto reply = [](const ResetResult& reset) {
        return reset.isFailure() ? HandleResult::failure(reset.error()) : successReply();
    };

    switch (message.params.contentKind) {
    case Kind::package:
        return foundation::Future<HandleResult>::resolving(
            foundation::Dispatch::main, [self](const foundation::Future<HandleResult>::Resolve& resolve) {
                self->stopAndCleanup();
                Log::debug(signKitLine("Reloading package"));
                const auto display = self->collaborators_.display;
                if (!display) {
                    resolve(successReply());
                    return;
                }
                display->resetContent([resolve] { resolve(successReply()); });
            });
    case Kind::allWebViews:
        return rebuildAllWebViews().map(reply);
    case Kind::webView: {
        // The page may name itself in its parameters; otherwise the bridge's identifier of the
        // web view that posted the message stands.
        const auto identifier
            = message.params.webViewIdentifier ? message.params.webViewIdentifier : message.webViewIdentifier;
        if (!identifier) {
            Log::error(signKitLine("Reset Content message did not include a `webViewIdentifier`. This identifier is "
                                   "injected by SignKit: ContentCoordinator.inject(webViewIdentifierInto:)"));
            return handleFailure(webbridge::errorObject(SKErrors::Serializable::invalidAction));
        }
        return rebuildWebView(*identifier).map(reply);
    }
    }
    return handleFailure(webbridge::errorObject(SKErrors::Serializable::invalidAction));
}

SignKitManager::CollectedWebViews SignKitManager::collectWebViews() const
{
    const auto& display = collaborators_.display;
    const auto document = display ? display->currentDocument() : nullptr;
    if (!document)
        return CollectedWebViews::failure(SignKitManagerErrors::Reset::packageNotFound().errorObject());
    const auto package = document->package();
    const auto model = display->documentViewDisplayModel();
    if (!model)
        return CollectedWebViews::failure(SignKitManagerErrors::Reset::contentProviderNotFound().errorObject());
    const auto provider = model->packageContentProvider();
    const auto contentProvider = provider ? provider->contentProvider() : nullptr;
    if (!contentProvider)
        return CollectedWebViews::failure(SignKitManagerErrors::Reset::contentProviderNotFound().errorObject());
    const auto current = display->currentDocument();
    if (!current || !package)
        return CollectedWebViews::failure(SignKitManagerErrors::Reset::webViewsNotFound().errorObject());
    return CollectedWebViews::success(Document::allWebViews(*package, *contentProvider));
}

foundation::Future<ResetResult> SignKitManager::rebuildAllWebViews()
{
    return foundation::Future<ResetResult>::run(foundation::Dispatch::main, [self = shared_from_this()] {
        self->stopAndCleanup();
        Log::debug(signKitLine("Rebuilding all web views"));
        const auto document = self->collaborators_.display ? self->collaborators_.display->currentDocument() : nullptr;
        if (!document || !document->package() || !document->package()->url)
            return ResetResult::success({});
        const auto& package = *document->package();
        self->startSession(
            webbridge::baseResourcePath(std::filesystem::absolute(*package.url)), package.currentLocale());
        const auto collected = self->collectWebViews();
        if (collected.isFailure())
            return ResetResult::failure(collected.error());
        for (const auto& node : collected.value())
            node->sendObjectWillChange();
        return ResetResult::success({});
    });
}

foundation::Future<ResetResult> SignKitManager::rebuildWebView(const std::string& identifier)
{
    const auto uuid = foundation::UUID::fromString(identifier);
    if (!uuid)
        return foundation::Future<ResetResult>::withValue(
            resetFailure(SignKitManagerErrors::Reset::invalidIdentifier(identifier)));
    return foundation::Future<ResetResult>::run(foundation::Dispatch::main, [self = shared_from_this(), uuid = *uuid] {
        self->collaborators_.session->removePreloadedWebView(uuid);
        Log::debug(signKitLine("Removed preloaded web view: " + uuid.uuidString()));
        const auto collected = self->collectWebViews();
        if (collected.isFailure())
            return ResetResult::failure(collected.error());
        // Compared as identifiers, so a page's lower-case text finds its node too.
        for (const auto& node : collected.value())
            if (node->identifier() == uuid)
                node->sendObjectWillChange();
        return ResetResult::success({});
    });
}

} // namespace vitrane::app
