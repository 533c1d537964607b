#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/NativeWidget.h"
#include "platform/ui/description/View.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/web/SchemeHandler.h"

namespace platform::web {

struct WebHostOptions {
    // The web inspector (developer extras).
    bool inspectable = false;
    bool showsScrollIndicators = true;
    // Pages whose address starts with one of these may post messages, besides
    // pages served by the host's own schemes and files of loadFile()'s folder.
    std::vector<std::string> trustedOrigins;
    // A posted message whose body (as JSON text) is longer than this is refused before any
    // handler sees it; one far over it is refused before it is written out at all.
    std::size_t maxMessageBytes = 1024 * 1024;
    // A network session of the page's own that keeps nothing (cookies, caches, certificates
    // trusted for it) beyond the host, instead of the program's shared one.
    bool ephemeralSession = false;
};

// A load whose server failed TLS verification, as the network stack saw it.
struct TlsFailure {
    std::string uri;
    std::string host;
    // The certificates the server presented, leaf first, DER.
    std::vector<std::vector<std::uint8_t>> chain;
    // What the network stack found wrong, for logs.
    std::string errors;
};

// What happened to a load.
struct LoadEvent {
    enum class Kind { started, committed, finished, failed, processEnded };
    Kind kind = Kind::started;
    std::string uri;
    std::string error; // failed, processEnded
};

// A navigation the page or the user asks for, before it happens.
struct Navigation {
    std::string uri;
    bool newWindow = false; // window.open() or a link to another window: never opens, told to the policy
    bool userGesture = false;
    bool redirect = false;
};

// The answer a page gets for a posted message; from any thread, once. A reply
// dropped unanswered rejects the page's promise.
class MessageReply {
public:
    struct State;
    explicit MessageReply(std::shared_ptr<State> state);
    // Resolves the promise with a string.
    void answer(const std::string& text) const;
    // Resolves the promise with the value of a JSON text (an object, a list, ...).
    void answerJson(const std::string& json) const;
    // Rejects the promise with an error carrying this message.
    void fail(const std::string& message) const;

private:
    std::shared_ptr<State> state_;
};

// What evaluating JavaScript gave: the value as JSON text (empty for
// undefined), or an error.
struct EvaluationResult {
    bool ok = false;
    std::string json;
    std::string error;
};

// A web page inside the UI runtime: a WebKitGTK web view that a window shows at
// its view's frame (view()), and that draws a neutral stand-in with its address
// when rendered headless. A page whose load fails, or whose web process ends (a
// crash, too much memory), shows an error page with the reason in its place; the
// next load starts a new web process. Pages are loaded from URLs, from a folder through a
// scheme (never file: URLs, so nothing outside the folder is readable), or
// through custom schemes the host answers. Pages call the application through
// named message handlers (window.webkit.messageHandlers.<name>.postMessage(body)
// returns a promise of the reply); the application calls into the page by
// evaluating JavaScript. Every navigation passes the navigation policy. Main
// thread only, except for answering replies and scheme requests.
class WebHost final : public gtk::NativeWidgetContent, public std::enable_shared_from_this<WebHost> {
public:
    // Null when no web view can be made here (unavailableReason()).
    static std::shared_ptr<WebHost> create(WebHostOptions options = {});
    // Why no web view can be made in this program: no display its web processes reach, or a
    // sandbox they cannot start in (each said once in the log); none when they can be made. Decided
    // at the first call, before any web view. Main thread.
    static std::optional<std::string> unavailableReason();
    // What shows in place of a web view that could not be made: the error page of a page whose
    // process ended, with that reason; nothing while web views can be made.
    static ui::View unavailablePage();
    ~WebHost() override;

    // The view that shows this page; every copy shows the same web view.
    ui::View view();

    void load(const std::string& uri);
    // Loads `file` (inside `folder`) through the host's own scheme, which serves
    // `folder` and nothing outside it. False (and nothing loaded) when the file
    // is not inside the folder.
    bool loadFile(const std::filesystem::path& file, const std::filesystem::path& folder);
    void loadHtml(const std::string& html, const std::string& baseUri);
    void reload();
    void stopLoading();
    // Ends the page for good (a blank page replaces it); later loads do nothing.
    void close();
    bool isClosed() const;
    // The address shown now (empty before the first load).
    std::string uri() const;
    bool isLoading() const;
    void setLoadHandler(std::function<void(const LoadEvent&)> handler);
    // The longest JSON text a message of this page was written to (0 before any): a message
    // refused for its size before it was written leaves it as it was.
    std::size_t longestMessageText() const;

    // Answers every request under `scheme` from this host's pages (schemes are
    // case-insensitive; "package" serves "package:/index.html").
    void registerScheme(const std::string& scheme, SchemeHandler handler);

    enum class InjectionTime { documentStart, documentEnd };
    // Runs in every page loaded from now on (the main frame only unless `allFrames`).
    void addUserScript(
        const std::string& source, InjectionTime when = InjectionTime::documentEnd, bool allFrames = false);
    void removeAllUserScripts();

    // A handler the page calls with window.webkit.messageHandlers.<name>.postMessage(body);
    // `body` arrives as JSON text. Messages from untrusted pages are refused.
    using MessageHandler = std::function<void(const std::string& body, MessageReply reply)>;
    void addMessageHandler(const std::string& name, MessageHandler handler);
    void removeMessageHandler(const std::string& name);

    void evaluateJavaScript(const std::string& script, std::function<void(const EvaluationResult&)> completion);

    // Decides every navigation of the page and of its frames (links, scripts,
    // redirects); true lets it happen. Without a policy everything is allowed.
    // Requests for new windows (window.open(), links to another window) are
    // told to the policy and never open, whatever it answers; nor is there a
    // context menu.
    void setNavigationPolicy(std::function<bool(const Navigation&)> policy);

    // Decides a load whose server failed TLS verification (TLS verification itself stays on):
    // true trusts exactly the leaf certificate presented for that host and loads the address
    // again; false lets the load fail (a failed load event). WebKit keeps the exception in its
    // network process while that runs: that certificate is not questioned again for that host.
    // Only a host with an ephemeral session asks; in the shared session a TLS failure always
    // fails the load.
    void setTlsFailureHandler(std::function<bool(const TlsFailure&)> handler);

    // The visible page as pixels; an empty bitmap when it cannot be taken (the
    // page not shown in a window, say).
    void snapshot(std::function<void(ui::Bitmap)> completion);

    // NativeWidgetContent
    std::string description() const override;
    void paintStandIn(void* cairoContext, const ui::Rect& rect) const override;
    GtkWidget* widget() override;
    bool takesInput() const override { return true; }

    struct Impl;

private:
    explicit WebHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::web
