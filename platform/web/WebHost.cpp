#include "platform/web/WebHost.h"

#include <pango/pangocairo.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <new>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Gtk.h"
#include "platform/gtk/Textures.h"
#include "platform/ui/description/NativeHost.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/web/FolderServer.h"
#include "platform/web/SchemeServing.h"
#include "platform/web/WebProcessDisplay.h"
#include "platform/web/WebProcessSandbox.h"

namespace platform::web {

using gtk::GObjectPtr;

namespace {

// The scheme loadFile() serves its folder under.
constexpr const char* localFileScheme = "vitrane-local";
// Where a web view keeps a pointer to its host's Impl, for the scheme dispatcher.
constexpr const char* hostKey = "platform-web-host";

} // namespace

// Replies ---------------------------------------------------------------------

struct MessageReply::State {
    WebKitScriptMessageReply* reply = nullptr; // one reference of ours
    GObjectPtr<JSCContext> context;
    std::atomic<bool> answered{false};

    ~State()
    {
        WebKitScriptMessageReply* r = reply;
        if (!answered.exchange(true)) {
            DispatchQueue::main().async([r] {
                webkit_script_message_reply_return_error_message(r, "The message was not answered.");
                webkit_script_message_reply_unref(r);
            });
            return;
        }
        DispatchQueue::main().async([r] { webkit_script_message_reply_unref(r); });
    }

    // Runs `send` on the main thread with the reply, once.
    template <typename F> void once(F send)
    {
        if (answered.exchange(true)) {
            return;
        }
        webkit_script_message_reply_ref(reply);
        DispatchQueue::main().async([r = reply, c = context, send = std::move(send)] {
            send(r, c.get());
            webkit_script_message_reply_unref(r);
        });
    }
};

MessageReply::MessageReply(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

void MessageReply::answer(const std::string& text) const
{
    state_->once([text](WebKitScriptMessageReply* r, JSCContext* c) {
        GObjectPtr<JSCValue> value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(c, text.c_str()));
        webkit_script_message_reply_return_value(r, value.get());
    });
}

void MessageReply::answerJson(const std::string& json) const
{
    state_->once([json](WebKitScriptMessageReply* r, JSCContext* c) {
        GObjectPtr<JSCValue> value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(c, json.c_str()));
        if (JSCException* exception = jsc_context_get_exception(c)) {
            (void)exception;
            jsc_context_clear_exception(c);
            webkit_script_message_reply_return_error_message(r, "The reply is not valid JSON.");
            return;
        }
        webkit_script_message_reply_return_value(r, value.get());
    });
}

void MessageReply::fail(const std::string& message) const
{
    state_->once([message](WebKitScriptMessageReply* r, JSCContext*) {
        webkit_script_message_reply_return_error_message(r, message.c_str());
    });
}

namespace {

// What WebKit shows in place of a page that failed to load: the reason, as text.
std::string errorPage(const std::string& message)
{
    gchar* text = g_markup_escape_text(message.c_str(), -1);
    std::string page = std::string("<html><body>") + text + "</body></html>";
    g_free(text);
    return page;
}

// Where a JavaScript context keeps its measuring function: a property of its global object, not a
// value on the context object, as a value holds its context (a context holding one of its own
// values is never finalized, nor its virtual machine: the web engine makes a new context each
// time it has let its last one go, after a quiet spell, and each such context would stay).
constexpr const char* measureName = "__platformWebMeasureJSON";
constexpr const char* measureKey = "platform-web-measure-json";

// A lower bound of the length of a value's JSON text (JSON.stringify's, which jsc_value_to_json
// writes), counted without writing it and only until it passes `limit`. A string counts its UTF-16
// units (its UTF-8 text has no fewer bytes), a number its characters, a list or an object its
// brackets, separators, keys and members, a typed array six characters a member; values JSON leaves
// out count nothing, or "null" in a list. It falls short of the text only by escapes, six bytes at
// most for one unit. Iterative, so no nesting exhausts the stack; anything it cannot read (which
// plain message data never is) counts as too long.
constexpr const char* measureScript = R"js((function (value, limit) {
    "use strict";
    const pending = [value, true];
    let total = 0;
    try {
        while (pending.length > 0 && total <= limit) {
            const inList = pending.pop();
            const item = pending.pop();
            if (item === null) {
                total += 4;
                continue;
            }
            switch (typeof item) {
            case "string":
                total += item.length + 2;
                continue;
            case "number":
                total += Number.isFinite(item) ? String(item).length : 4;
                continue;
            case "boolean":
                total += item ? 4 : 5;
                continue;
            case "object":
                break;
            default:
                total += inList ? 4 : 0;
                continue;
            }
            if (item instanceof String) {
                total += item.length + 2;
            } else if (item instanceof Number) {
                total += Number.isFinite(item.valueOf()) ? String(item.valueOf()).length : 4;
            } else if (item instanceof Boolean) {
                total += item.valueOf() ? 4 : 5;
            } else if (Array.isArray(item)) {
                total += item.length > 0 ? item.length + 1 : 2;
                for (let i = item.length - 1; i >= 0 && total <= limit; --i)
                    pending.push(item[i], true);
            } else if (ArrayBuffer.isView(item) && !(item instanceof DataView)) {
                total += item.length > 0 ? 6 * item.length + 1 : 2;
            } else {
                total += 2;
                let members = 0;
                for (const key of Object.keys(item)) {
                    const member = item[key];
                    if (member === undefined || typeof member === "function" || typeof member === "symbol")
                        continue;
                    total += key.length + (members++ > 0 ? 4 : 3);
                    pending.push(member, false);
                    if (total > limit)
                        break;
                }
            }
        }
    } catch (e) {
        return Infinity;
    }
    return total;
}))js";

// Whether the value's JSON text may be at most `limit` bytes long: false when it is surely longer.
bool jsonMayFit(JSCValue* value, std::size_t limit)
{
    JSCContext* context = jsc_value_get_context(value);
    GObjectPtr<JSCValue> measure;
    if (g_object_get_data(G_OBJECT(context), measureKey)) {
        measure = GObjectPtr<JSCValue>::adopt(jsc_context_get_value(context, measureName));
    } else {
        measure = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, measureScript, -1));
        if (measure && jsc_value_is_function(measure.get())) {
            jsc_context_set_value(context, measureName, measure.get());
            g_object_set_data(G_OBJECT(context), measureKey, GINT_TO_POINTER(1));
        }
    }
    if (!measure || !jsc_value_is_function(measure.get())) {
        jsc_context_clear_exception(context);
        return true; // the exact check after writing still holds
    }
    auto length = GObjectPtr<JSCValue>::adopt(jsc_value_function_call(
        measure.get(), JSC_TYPE_VALUE, value, G_TYPE_DOUBLE, static_cast<double>(limit), G_TYPE_NONE));
    if (jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
        return false;
    }
    // NaN and infinity are no length that fits.
    return length && jsc_value_to_double(length.get()) <= static_cast<double>(limit);
}

} // namespace

// The host ----------------------------------------------------------------------

struct WebHost::Impl {
    WebHostOptions options;
    GObjectPtr<WebKitUserContentManager> content;
    GObjectPtr<GtkWidget> view;
    std::map<std::string, SchemeHandler> schemes;
    std::function<void(const LoadEvent&)> loadHandler;
    std::function<bool(const Navigation&)> navigationPolicy;
    std::function<bool(const TlsFailure&)> tlsFailureHandler;
    // The page's own network session (ephemeralSession); null: the shared one.
    GObjectPtr<WebKitNetworkSession> session;
    struct Handler {
        Impl* impl;
        std::string name;
        MessageHandler handler;
        gulong signal = 0;
    };
    std::list<Handler> handlers;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool closed = false;
    // Counts the loads the program asks for. The error page for an ended process is shown once a
    // load: a process that ends again before the next gets no second one (no loop of restarts).
    std::uint64_t loads = 0;
    std::optional<std::uint64_t> endedPageShownFor;
    // The load whose cancellation by the network layer was tried again (see onLoadFailed).
    std::optional<std::uint64_t> cancelledLoadRetriedFor;
    // The longest JSON text a posted message was written to.
    std::size_t longestMessageText = 0;

    WebKitWebView* webView() const { return WEBKIT_WEB_VIEW(view.get()); }

    ~Impl()
    {
        *alive = false;
        for (auto& h : handlers) {
            g_signal_handler_disconnect(content.get(), h.signal);
            webkit_user_content_manager_unregister_script_message_handler(content.get(), h.name.c_str(), nullptr);
        }
        g_signal_handlers_disconnect_by_data(view.get(), this);
        g_object_set_data(G_OBJECT(view.get()), hostKey, nullptr);
        webkit_web_view_stop_loading(webView());
    }

    void report(LoadEvent::Kind kind, std::string uri, std::string error = {})
    {
        if (loadHandler) {
            auto handler = loadHandler;
            handler(LoadEvent{kind, std::move(uri), std::move(error)});
        }
    }

    // Pages from our own schemes, from the local folder, or from an origin the
    // application trusts may call it; any other page (one a link led to, say) may not.
    bool trusts(const std::string& uri) const
    {
        std::string scheme = detail::schemeOf(uri);
        if (schemes.count(scheme)) {
            return true;
        }
        return std::any_of(options.trustedOrigins.begin(), options.trustedOrigins.end(),
            [&](const std::string& origin) { return !origin.empty() && uri.rfind(origin, 0) == 0; });
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, Impl* self)
    {
        const char* uri = webkit_web_view_get_uri(view);
        std::string address = uri ? uri : "";
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->report(LoadEvent::Kind::started, address);
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->report(LoadEvent::Kind::committed, address);
            break;
        case WEBKIT_LOAD_FINISHED:
            self->report(LoadEvent::Kind::finished, address);
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, Impl* self)
    {
        // The network layer can end a load nobody stopped with GIO's cancellation: an HTTPS load
        // whose certificate WebKit was about to question was seen to end so under load, instead
        // of with its TLS failure. A stop or a newer navigation ends a load with WebKit's own
        // error, never GIO's. Such a load is tried once more for each load the program asks for.
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && uri && *uri && !self->closed
            && self->cancelledLoadRetriedFor != self->loads) {
            self->cancelledLoadRetriedFor = self->loads;
            DispatchQueue::main().async(
                [alive = std::weak_ptr<bool>(self->alive), self, load = self->loads, address = std::string(uri)] {
                    if (alive.lock() && !self->closed && self->loads == load)
                        webkit_web_view_load_uri(self->webView(), address.c_str());
                });
            return TRUE;
        }
        self->report(LoadEvent::Kind::failed, uri ? uri : "", error ? error->message : "");
        return FALSE;
    }

    // A load whose server failed TLS verification. Only a page with a session of its own may
    // trust the certificate, and only when the handler does; otherwise the load fails as any
    // other (WebKit emits "load-failed" when this returns false).
    static gboolean onTlsErrors(
        WebKitWebView*, const char* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors, Impl* self)
    {
        if (!self->session || !self->tlsFailureHandler || !uri || !certificate || self->closed)
            return FALSE;
        TlsFailure failure;
        failure.uri = uri;
        GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
        if (parsed && g_uri_get_host(parsed))
            failure.host = g_uri_get_host(parsed);
        if (parsed)
            g_uri_unref(parsed);
        if (failure.host.empty())
            return FALSE;
        // The chain as presented: each certificate's issuer is the next one the server sent.
        for (GTlsCertificate* link = certificate; link && failure.chain.size() < 16;
             link = g_tls_certificate_get_issuer(link)) {
            GByteArray* der = nullptr;
            g_object_get(link, "certificate", &der, nullptr);
            if (!der)
                break;
            failure.chain.emplace_back(der->data, der->data + der->len);
            g_byte_array_unref(der);
        }
        failure.errors = describeTlsErrors(errors);
        auto handler = self->tlsFailureHandler;
        if (!handler(failure))
            return FALSE;
        webkit_network_session_allow_tls_certificate_for_host(self->session.get(), certificate, failure.host.c_str());
        // Loaded again once WebKit has finished with the failed load.
        DispatchQueue::main().async([alive = std::weak_ptr<bool>(self->alive), self, address = failure.uri] {
            if (alive.lock() && !self->closed)
                webkit_web_view_load_uri(self->webView(), address.c_str());
        });
        return TRUE;
    }

    static std::string describeTlsErrors(GTlsCertificateFlags errors)
    {
        static constexpr std::pair<GTlsCertificateFlags, const char*> names[] = {
            {G_TLS_CERTIFICATE_UNKNOWN_CA, "unknown authority"},
            {G_TLS_CERTIFICATE_BAD_IDENTITY, "wrong host"},
            {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not yet valid"},
            {G_TLS_CERTIFICATE_EXPIRED, "expired"},
            {G_TLS_CERTIFICATE_REVOKED, "revoked"},
            {G_TLS_CERTIFICATE_INSECURE, "insecure algorithm"},
            {G_TLS_CERTIFICATE_GENERIC_ERROR, "other error"},
        };
        std::string text;
        for (const auto& [flag, name] : names) {
            if (errors & flag)
                text += (text.empty() ? "" : ", ") + std::string(name);
        }
        return text.empty() ? "unknown error" : text;
    }

    // The page's process ended (it crashed, used too much memory, or was ended): WebKit leaves the
    // view empty. It shows the error page a failed load shows instead, for the same address; that
    // load starts a new process, as any later one does.
    static void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, Impl* self)
    {
        const char* uri = webkit_web_view_get_uri(view);
        const std::string address = uri && *uri ? uri : "about:blank";
        const std::string message = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
            ? "The page used too much memory."
            : "The page's process ended.";
        const std::uint64_t load = self->loads;
        // The handler may load another page at once: that one is shown instead.
        self->report(LoadEvent::Kind::processEnded, uri ? uri : "", message);
        if (self->closed || self->loads != load || self->endedPageShownFor == load)
            return;
        self->endedPageShownFor = load;
        // Not from inside WebKit's own handling of the ended process.
        DispatchQueue::main().async([alive = std::weak_ptr<bool>(self->alive), self, load, address, message] {
            if (alive.lock() && !self->closed && self->loads == load)
                webkit_web_view_load_alternate_html(
                    self->webView(), errorPage(message).c_str(), address.c_str(), nullptr);
        });
    }

    static gboolean onDecidePolicy(
        WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, Impl* self)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            return FALSE;
        }
        WebKitNavigationAction* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        Navigation navigation;
        navigation.uri = uri ? uri : "";
        navigation.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        navigation.userGesture = webkit_navigation_action_is_user_gesture(action);
        navigation.redirect = webkit_navigation_action_is_redirect(action);
        bool allowed = true;
        if (self->navigationPolicy) {
            auto policy = self->navigationPolicy;
            allowed = policy(navigation);
        }
        // A kiosk has one window and nothing opens another: the page stays as it is, whatever
        // the policy says of it.
        if (!allowed || navigation.newWindow) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        webkit_policy_decision_use(decision);
        return TRUE;
    }

    // window.open() asks for a new view without a policy decision first: the policy hears of it,
    // and no view is made (nor is the address loaded here).
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, Impl* self)
    {
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        Navigation navigation;
        navigation.uri = uri ? uri : "";
        navigation.newWindow = true;
        navigation.userGesture = webkit_navigation_action_is_user_gesture(action);
        if (auto policy = self->navigationPolicy) {
            policy(navigation);
        }
        return nullptr;
    }

    // No menu of the web view's own (Back, Reload, Open Link in New Window, Download Linked
    // File, ...): the page shows what the package made, nothing else.
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, Impl*) { return TRUE; }

    static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, Handler* h)
    {
        Impl* self = h->impl;
        // WebKit does not say which frame posted: the trust goes by the page shown, and the
        // application's navigation policy keeps other origins' frames out of its pages.
        const char* uri = webkit_web_view_get_uri(self->webView());
        if (!self->trusts(uri ? uri : "")) {
            webkit_script_message_reply_return_error_message(reply, "This page may not send messages.");
            return TRUE;
        }
        // The body is measured before it is written out: a message far over the limit is refused
        // without a copy of it; one that may fit is written (a few times the limit at most) and
        // measured exactly.
        const std::size_t limit = self->options.maxMessageBytes;
        if (!jsonMayFit(value, limit)) {
            webkit_script_message_reply_return_error_message(reply, "The message is too large.");
            return TRUE;
        }
        char* json = jsc_value_to_json(value, 0);
        std::string body = json ? json : "null";
        g_free(json);
        self->longestMessageText = std::max(self->longestMessageText, body.size());
        if (body.size() > limit) {
            webkit_script_message_reply_return_error_message(reply, "The message is too large.");
            return TRUE;
        }
        auto state = std::make_shared<MessageReply::State>();
        state->reply = webkit_script_message_reply_ref(reply);
        state->context = GObjectPtr<JSCContext>::retain(jsc_value_get_context(value));
        auto handler = h->handler;
        handler(body, MessageReply(state));
        return TRUE;
    }
};

void detail::onSchemeRequest(WebKitURISchemeRequest* request, gpointer)
{
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto* impl = view ? static_cast<WebHost::Impl*>(g_object_get_data(G_OBJECT(view), hostKey)) : nullptr;
    std::string scheme = lowercase(webkit_uri_scheme_request_get_scheme(request));
    auto found = impl ? impl->schemes.find(scheme) : decltype(impl->schemes.end()){};
    if (!impl || found == impl->schemes.end()) {
        finishWithError(request, "Nothing answers " + scheme + " requests here.");
        return;
    }
    auto handler = found->second;
    handler(describe(request), responderFor(request));
}

namespace {

// Whether the toolkit's windows may draw with GL: not when its GL is turned off (GDK_DEBUG's
// "gl-disable", as the program sets where it draws with cairo) or cannot be had. Asked once the
// toolkit is up; where GL is on, its windows have already prepared it, so asking costs nothing.
bool toolkitDrawsWithGL()
{
    GdkDisplay* display = gdk_display_get_default();
    return display && gdk_display_prepare_gl(display, nullptr);
}

std::string escapedPath(const std::filesystem::path& relative)
{
    gchar* escaped = g_uri_escape_string(relative.generic_string().c_str(), "/", FALSE);
    std::string out = escaped;
    g_free(escaped);
    return out;
}

} // namespace

std::optional<std::string> WebHost::unavailableReason()
{
    ui::requireMainThread("WebHost");
    // A web process that cannot reach the display, or cannot start in its sandbox, would end the
    // program with it: found before the first web view, so that only web content is missing.
    if (auto problem = webProcessDisplayProblem())
        return problem;
    return webProcessSandboxProblem();
}

ui::View WebHost::unavailablePage()
{
    const auto reason = unavailableReason();
    if (!reason)
        return ui::EmptyView();
    // As errorPage() shows it in a web view: the reason as text, on white, in the corner.
    return ui::Text("No web content is shown: " + *reason + ".")
        .foregroundColor(ui::Color::black())
        .padding(8)
        .frame(ui::FrameBounds{.maxWidth = ui::infinity, .maxHeight = ui::infinity}, ui::Alignment::topLeading())
        .background(ui::Color::white());
}

std::shared_ptr<WebHost> WebHost::create(WebHostOptions options)
{
    if (!gtk::initializeGtk() || unavailableReason()) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    impl->content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // Kiosk pages play their media without waiting for a tap.
    WebKitWebsitePolicies* policies
        = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    if (impl->options.ephemeralSession)
        impl->session = GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    // Where the toolkit draws without GL (none on this computer, or turned off), the pages are
    // drawn without it too: the engine would otherwise load EGL, the software rasteriser and LLVM
    // into this process for pages it can draw as well on the CPU. Set before the view is made,
    // which is when the engine settles how it draws.
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    if (!toolkitDrawsWithGL())
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Without a session of its own the property list ends before "network-session".
    impl->view = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings.get(), "user-content-manager", impl->content.get(),
            "website-policies", policies, impl->session ? "network-session" : nullptr, impl->session.get(), nullptr)));
    g_object_unref(policies);

    webkit_settings_set_enable_developer_extras(settings.get(), impl->options.inspectable);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
    webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
    if (!impl->options.showsScrollIndicators) {
        WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new("::-webkit-scrollbar { display: none; }",
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(impl->content.get(), sheet);
        webkit_user_style_sheet_unref(sheet);
    }

    Impl* self = impl.get();
    g_object_set_data(G_OBJECT(impl->view.get()), hostKey, self);
    g_signal_connect(impl->view.get(), "load-changed", G_CALLBACK(Impl::onLoadChanged), self);
    g_signal_connect(impl->view.get(), "load-failed", G_CALLBACK(Impl::onLoadFailed), self);
    g_signal_connect(impl->view.get(), "load-failed-with-tls-errors", G_CALLBACK(Impl::onTlsErrors), self);
    g_signal_connect(impl->view.get(), "web-process-terminated", G_CALLBACK(Impl::onProcessTerminated), self);
    g_signal_connect(impl->view.get(), "decide-policy", G_CALLBACK(Impl::onDecidePolicy), self);
    g_signal_connect(impl->view.get(), "create", G_CALLBACK(Impl::onCreate), self);
    g_signal_connect(impl->view.get(), "context-menu", G_CALLBACK(Impl::onContextMenu), self);
    return std::shared_ptr<WebHost>(new WebHost(std::move(impl)));
}

WebHost::WebHost(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

WebHost::~WebHost() = default;

ui::View WebHost::view()
{
    return ui::NativeHost(shared_from_this());
}

void WebHost::load(const std::string& uri)
{
    ui::requireMainThread("WebHost");
    if (impl_->closed)
        return;
    ++impl_->loads;
    webkit_web_view_load_uri(impl_->webView(), uri.c_str());
}

void WebHost::close()
{
    ui::requireMainThread("WebHost");
    if (impl_->closed)
        return;
    impl_->closed = true;
    // The page goes for good: its scripts, media and timers stop with the blank page.
    webkit_web_view_stop_loading(impl_->webView());
    webkit_web_view_load_uri(impl_->webView(), "about:blank");
}

bool WebHost::isClosed() const
{
    return impl_->closed;
}

bool WebHost::loadFile(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    ui::requireMainThread("WebHost");
    std::error_code error;
    auto root = std::filesystem::canonical(folder, error);
    if (error) {
        return false;
    }
    auto relative = std::filesystem::absolute(file, error).lexically_relative(root);
    auto resolved = relative.empty() ? std::nullopt : resolveInsideFolder(root, escapedPath(relative));
    if (!resolved || !std::filesystem::is_regular_file(*resolved, error)) {
        return false;
    }
    registerScheme(localFileScheme, FolderServer(root).handler());
    load(std::string(localFileScheme) + ":/" + escapedPath(resolved->lexically_relative(root)));
    return true;
}

void WebHost::loadHtml(const std::string& html, const std::string& baseUri)
{
    ui::requireMainThread("WebHost");
    ++impl_->loads;
    webkit_web_view_load_html(impl_->webView(), html.c_str(), baseUri.empty() ? nullptr : baseUri.c_str());
}

void WebHost::reload()
{
    if (impl_->closed)
        return;
    ++impl_->loads;
    webkit_web_view_reload(impl_->webView());
}

void WebHost::stopLoading()
{
    webkit_web_view_stop_loading(impl_->webView());
}

std::string WebHost::uri() const
{
    const char* uri = webkit_web_view_get_uri(impl_->webView());
    return uri ? uri : "";
}

std::size_t WebHost::longestMessageText() const
{
    return impl_->longestMessageText;
}

bool WebHost::isLoading() const
{
    return webkit_web_view_is_loading(impl_->webView());
}

void WebHost::setLoadHandler(std::function<void(const LoadEvent&)> handler)
{
    impl_->loadHandler = std::move(handler);
}

void WebHost::registerScheme(const std::string& scheme, SchemeHandler handler)
{
    ui::requireMainThread("WebHost");
    std::string name = detail::lowercase(scheme);
    detail::registerSchemeOnce(name);
    impl_->schemes[name] = std::move(handler);
}

void WebHost::addUserScript(const std::string& source, InjectionTime when, bool allFrames)
{
    WebKitUserScript* script = webkit_user_script_new(source.c_str(),
        allFrames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        when == InjectionTime::documentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                             : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(impl_->content.get(), script);
    webkit_user_script_unref(script);
}

void WebHost::removeAllUserScripts()
{
    webkit_user_content_manager_remove_all_scripts(impl_->content.get());
}

void WebHost::addMessageHandler(const std::string& name, MessageHandler handler)
{
    ui::requireMainThread("WebHost");
    removeMessageHandler(name);
    auto& h = impl_->handlers.emplace_back(Impl::Handler{impl_.get(), name, std::move(handler)});
    std::string signal = "script-message-with-reply-received::" + name;
    h.signal = g_signal_connect(impl_->content.get(), signal.c_str(), G_CALLBACK(Impl::onMessage), &h);
    webkit_user_content_manager_register_script_message_handler_with_reply(impl_->content.get(), name.c_str(), nullptr);
}

void WebHost::removeMessageHandler(const std::string& name)
{
    auto& handlers = impl_->handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (it->name == name) {
            g_signal_handler_disconnect(impl_->content.get(), it->signal);
            webkit_user_content_manager_unregister_script_message_handler(impl_->content.get(), name.c_str(), nullptr);
            handlers.erase(it);
            return;
        }
    }
}

void WebHost::evaluateJavaScript(const std::string& script, std::function<void(const EvaluationResult&)> completion)
{
    ui::requireMainThread("WebHost");
    struct Call {
        std::weak_ptr<bool> alive;
        std::function<void(const EvaluationResult&)> completion;
    };
    auto* call = new Call{impl_->alive, std::move(completion)};
    webkit_web_view_evaluate_javascript(
        impl_->webView(), script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            auto value = GObjectPtr<JSCValue>::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
            EvaluationResult outcome;
            if (error) {
                outcome.error = error->message;
                g_error_free(error);
            } else {
                outcome.ok = true;
                if (value && !jsc_value_is_undefined(value.get())) {
                    char* json = jsc_value_to_json(value.get(), 0);
                    outcome.json = json ? json : "";
                    g_free(json);
                }
            }
            if (call->alive.lock() && call->completion) {
                call->completion(outcome);
            }
        },
        call);
}

void WebHost::setNavigationPolicy(std::function<bool(const Navigation&)> policy)
{
    impl_->navigationPolicy = std::move(policy);
}

void WebHost::setTlsFailureHandler(std::function<bool(const TlsFailure&)> handler)
{
    impl_->tlsFailureHandler = std::move(handler);
}

void WebHost::snapshot(std::function<void(ui::Bitmap)> completion)
{
    ui::requireMainThread("WebHost");
    struct Call {
        std::weak_ptr<bool> alive;
        std::function<void(ui::Bitmap)> completion;
    };
    auto* call = new Call{impl_->alive, std::move(completion)};
    webkit_web_view_get_snapshot(
        impl_->webView(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            auto texture = GObjectPtr<GdkTexture>::adopt(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
            if (call->alive.lock() && call->completion) {
                call->completion(gtk::bitmapFromTexture(texture.get()));
            }
        },
        call);
}

std::string WebHost::description() const
{
    return "web: " + uri();
}

void WebHost::paintStandIn(void* cairoContext, const ui::Rect& rect) const
{
    if (gtk_widget_get_root(impl_->view.get())) {
        return; // the window shows the page itself
    }
    auto* cr = static_cast<cairo_t*>(cairoContext);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(cr);

    std::string text = uri().empty() ? "about:blank" : uri();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    double inset = 8;
    pango_layout_set_width(layout, static_cast<int>(std::max(0.0, rect.width() - 2 * inset) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_move_to(cr, rect.minX() + inset, rect.midY() - height / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

GtkWidget* WebHost::widget()
{
    return impl_->view.get();
}

} // namespace platform::web
