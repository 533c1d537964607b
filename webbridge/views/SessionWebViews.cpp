#include <fstream>
#include <sstream>
#include <utility>

#include <glib.h>

#include "foundation/json/JSON.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/web/WebHost.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/serving/FileSearch.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/ResourceBundle.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"
#include "webbridge/views/WebViewLoggingMessageHandler.h"

namespace vitrane::webbridge {

namespace {

constexpr double loadTimeout = 60;

// The error-handler script of the bridge's resources, or none (said in the log).
std::optional<std::string> skErrorHandlerScript()
{
    const auto& bundle = ResourceBundle::shared();
    const auto file = bundle ? *bundle / "SKErrorHandler.js" : std::filesystem::path();
    std::error_code error;
    if (!bundle || !std::filesystem::is_regular_file(file, error)) {
        Logger::error("SKErrorHandler JavaScript file not found");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        Logger::error("Failed to read SKErrorHandler JavaScript file: " + file.string());
        return std::nullopt;
    }
    const std::string source = text.str();
    if (!g_utf8_validate(source.data(), static_cast<gssize>(source.size()), nullptr)) {
        Logger::error("Failed to read SKErrorHandler JavaScript file: not UTF-8 text");
        return std::nullopt;
    }
    return source;
}

} // namespace

// The page address of an index file and a route: the scheme, no host, the file's path and the
// route as fragment ("S:/dist/index.html#/home" for the route "home" or "/home").
std::string pageAddress(const std::string& scheme, const std::filesystem::path& indexFile, const std::string& route)
{
    gchar* escaped = g_uri_escape_string(indexFile.generic_string().c_str(), "/", FALSE);
    std::string address = scheme + ":/" + escaped;
    g_free(escaped);
    if (!route.empty())
        address += (route.front() == '/' ? "#" : "#/") + route;
    return address;
}

void WebViewLoggingMessageHandler::didReceive(std::string_view handlerName, std::string_view body)
{
    if (handlerName != name)
        return;
    std::string text(body);
    if (const auto value = foundation::JSON::object(body); value && value->is_string())
        text = std::string(value->as_string());
    const std::string word = text.substr(0, text.find(':'));
    std::string message = text;
    if (text.size() >= word.size() + 2 && text.compare(word.size(), 2, ": ") == 0)
        message = text.substr(word.size() + 2);
    if (word == "LOG" || word == "INFO")
        Logger::info(message);
    else if (word == "WARN")
        Logger::warning(message);
    else if (word == "DEBUG")
        Logger::debug(message);
    else if (word == "TRACE")
        Logger::trace(message);
    else if (word == "ERROR")
        Logger::error(message);
}

std::shared_ptr<WKWebView> Session::createWKWebView(const foundation::UUID& identifier,
    const std::string& rootDirectory, const std::string& route, bool isInspectable, bool showsScrollIndicators)
{
    if (auto existing = preloadedWebView(identifier)) {
        Logger::debug("Found existing web view with ID: " + identifier.uuidString());
        return existing->webView;
    }
    Logger::debug("Creating a web view with ID: " + identifier.uuidString());
    SKWebViewModel model(this);
    model.configureBaseURL(rootDirectory);
    const auto configuration = this->configuration();
    auto webView = WKWebView::make({.isInspectable = isInspectable, .showsScrollIndicators = showsScrollIndicators});
    // Without a base folder the model has told the error delegate; the web view stays bare and
    // unregistered, so that a later call may build it properly.
    if (!webView || !model.baseURL.get() || !configuration)
        return webView;
    const std::filesystem::path base = *model.baseURL.get();
    auto coordinator = std::make_shared<ContentCoordinator>(std::make_shared<ConcreteWebServingService>(base));
    webView->connect(coordinator, configuration->scriptName, configuration->scheme);
    if (const auto script = skErrorHandlerScript()) {
        webView->host().addUserScript(*script, platform::web::WebHost::InjectionTime::documentEnd, false);
        webView->host().addMessageHandler(std::string(WebViewLoggingMessageHandler::name),
            [](const std::string& body, const platform::web::MessageReply& reply) {
                WebViewLoggingMessageHandler::didReceive(WebViewLoggingMessageHandler::name, body);
                // Answered, so that the page's promise settles and reports nothing more.
                reply.answer("");
            });
    }
    registerPreloadedWebView(identifier, PreloadedWebView{webView, coordinator});
    preload(*webView, base, route);
    return webView;
}

std::shared_ptr<WKWebView> Session::wkWebView(const foundation::UUID& identifier) const
{
    const auto found = preloadedWebView(identifier);
    if (!found)
        return nullptr;
    Logger::debug("Found existing WKWebView with ID: " + identifier.uuidString());
    return found->webView;
}

std::shared_ptr<ContentCoordinator> Session::contentCoordinator(const foundation::UUID& identifier) const
{
    const auto found = preloadedWebView(identifier);
    if (!found)
        return nullptr;
    Logger::debug("Found existing ContentCoordinator for preloaded web view with ID: " + identifier.uuidString());
    return found->coordinator;
}

std::optional<std::filesystem::path> Session::retrieveIndexFileURL(const std::filesystem::path& baseURL) const
{
    const auto configuration = this->configuration();
    // The preferred folder (the package's locale) is looked for below the base folder only.
    if (configuration && configuration->preferredIndexFileDirectory
        && isContainedRelativePath(*configuration->preferredIndexFileDirectory)) {
        const std::filesystem::path preferred = *configuration->preferredIndexFileDirectory;
        std::error_code error;
        // A preferred folder that is missing is no search: the whole folder is searched next.
        if (std::filesystem::is_directory(baseURL / preferred, error)) {
            if (const auto hit = findURL("index.html", baseURL / preferred))
                return (preferred / *hit).lexically_normal();
        }
    }
    if (auto hit = findURL("index.html", baseURL))
        return hit;
    Logger::error("Unable to find index.html");
    return std::nullopt;
}

void Session::preload(WKWebView& webView, const std::filesystem::path& baseURL, const std::string& route) const
{
    const auto index = retrieveIndexFileURL(baseURL);
    if (!index)
        return;
    const auto configuration = this->configuration();
    const std::string scheme = configuration ? configuration->scheme : std::string(Constants::signKitName);
    const std::string address = pageAddress(scheme, *index, route);
    Logger::debug("Preloading: " + address);
    webView.load(address, loadTimeout);
}

std::shared_ptr<SKWebView> Session::webView(const std::string& directory, const std::optional<std::string>& route,
    const std::optional<foundation::UUID>& preloadIdentifier, const std::string& webViewIdentifier,
    bool isInspectable, bool showsScrollIndicators)
{
    if (sessionStatus() == SKSessionStatus::inactive) {
        Logger::debug("Cannot return a web view, invalid session state: " + std::string(toString(sessionStatus())));
        return nullptr;
    }
    const auto configuration = this->configuration();
    auto view = SKWebView::make({
        .identifier = preloadIdentifier,
        .webViewIdentifier = webViewIdentifier,
        .session = this,
        .rootDirectory = directory,
        .route = route,
        .preferredIndexFileDirectory = configuration ? configuration->preferredIndexFileDirectory : std::nullopt,
        .isInspectable = isInspectable,
        .showsScrollIndicators = showsScrollIndicators,
    });
    addHandedOutWebView(view);
    return view;
}

std::shared_ptr<SKWebView> Session::defaultWebView()
{
    return webView(std::string(Constants::documentsDirectory), std::nullopt, std::nullopt,
        foundation::UUID::random().uuidString(), false, true);
}

void Session::sendMessage(const SerializedData& message, const SessionMessageOption& option)
{
    for (const auto& view : webViews()) {
        if (!option.identifier() || (view->identifier() && *view->identifier() == *option.identifier()))
            view->sendMessage(message);
    }
}

} // namespace vitrane::webbridge
