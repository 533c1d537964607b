#include "app/signon/WebSignOnClient.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "app/signon/SignOnCallback.h"
#include "foundation/core/ResourceFolders.h"
#include "foundation/extensions/Base64.h"
#include "foundation/logging/Log.h"
#include "foundation/network/ServerTrust.h"
#include "foundation/network/URL.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/gtk/WindowHost.h"
#include "platform/web/WebHost.h"

namespace vitrane::app {

using foundation::logging::Log;

struct WebSignOnClient::Attempt {
    Completion completion;
    bool finished = false;
    bool production = false;
    std::filesystem::path roots;
    std::unique_ptr<platform::gtk::WindowHost> window;
    std::shared_ptr<platform::web::WebHost> page;
    // Hosts whose certificate the window has trusted once; a second failure there fails.
    std::set<std::string> trustedHosts;
    // Why the last TLS failure was not trusted, for the failed load that follows it.
    std::optional<std::string> tlsProblem;
    // Navigations the window refused: their interrupted loads are no failure of the page.
    std::set<std::string> refused;
};

namespace {

using Attempt = WebSignOnClient::Attempt;

constexpr std::size_t maxRootFileBytes = 1024 * 1024;

SignOnResponse cancellation()
{
    return SignOnResponse{
        .error = SignOnError{std::string(signOnErrorDomain), signOnCancelledCode, "The sign-on was cancelled."}};
}

// The certificate blocks of the folder's files, in file name order; files without any are
// skipped, and so is anything else in a file (keys, text).
std::string rootCertificatesPEM(const std::filesystem::path& folder)
{
    constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view end = "-----END CERTIFICATE-----";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), last; !error && it != last; it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::string pem;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text;
        text.resize(maxRootFileBytes);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        for (auto at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
            const auto close = text.find(end, at);
            if (close == std::string::npos)
                break;
            pem.append(text, at, close + end.size() - at);
            pem += '\n';
            at = close + end.size();
        }
    }
    return pem;
}

void closeWindow(const std::shared_ptr<Attempt>& attempt)
{
    if (attempt->window) {
        attempt->window->setClosedHandler({});
        if (attempt->window->isOpen())
            attempt->window->close();
    }
    if (attempt->page)
        attempt->page->close();
    attempt->window.reset();
    attempt->page.reset();
}

// Answers the request once; the window goes on a later turn (this runs inside the window's or
// the page's own event handling).
void finish(const std::shared_ptr<Attempt>& attempt, SignOnResponse response)
{
    if (attempt->finished)
        return;
    attempt->finished = true;
    auto completion = std::move(attempt->completion);
    attempt->completion = nullptr;
    platform::DispatchQueue::main().async([attempt] { closeWindow(attempt); });
    if (completion)
        completion(std::move(response));
}

void focusPage(const std::shared_ptr<Attempt>& attempt)
{
    if (!attempt->finished && attempt->page && attempt->page->widget())
        gtk_widget_grab_focus(attempt->page->widget());
}

// Whether the chain the server presented leads to one of the roots and names the host.
bool chainLeadsToRoots(const platform::web::TlsFailure& failure, const std::filesystem::path& roots)
{
    const auto pem = rootCertificatesPEM(roots);
    if (pem.empty())
        return false;
    std::vector<foundation::Data> chain(failure.chain.begin(), failure.chain.end());
    auto trust = foundation::network::ServerTrust::make(chain, pem);
    if (!trust || !trust->setHostPolicy(failure.host))
        return false;
    if (const auto problem = trust->evaluate()) {
        Log::warning("The sign-on server's chain does not lead to the deployment's roots: " + *problem);
        return false;
    }
    return true;
}

bool decideTlsFailure(const std::shared_ptr<Attempt>& attempt, const platform::web::TlsFailure& failure)
{
    const auto refuse = [&](std::string why) {
        attempt->tlsProblem = "The sign-on server's certificate is not trusted (" + failure.errors + "): " + why;
        Log::error(*attempt->tlsProblem);
        return false;
    };
    if (attempt->finished)
        return false;
    if (attempt->production)
        return refuse("the production service is trusted through the system's roots only");
    if (attempt->trustedHosts.count(failure.host))
        return refuse("it was trusted once already for " + failure.host);
    if (!chainLeadsToRoots(failure, attempt->roots))
        return refuse("no deployment root in " + attempt->roots.string() + " vouches for " + failure.host);
    attempt->trustedHosts.insert(failure.host);
    attempt->tlsProblem.reset();
    Log::info("The sign-on window trusts the server of " + failure.host + " through the deployment's roots");
    return true;
}

bool decideNavigation(const std::shared_ptr<Attempt>& attempt, const platform::web::Navigation& navigation)
{
    if (auto answer = readSignOnCallback(navigation.uri)) {
        // Never loaded: the ticket stays out of the page, the history and the logs.
        attempt->refused.insert(navigation.uri);
        if (answer->error)
            Log::error("The sign-on callback is refused: " + answer->error->description);
        else
            Log::info(std::string("The sign-on service answered")
                + (answer->serviceTicket ? " with a ticket" : " without a ticket"));
        finish(attempt, std::move(*answer));
        return false;
    }
    if (navigation.newWindow)
        return false;
    constexpr std::string_view https = "https:";
    const bool allowed = navigation.uri.compare(0, https.size(), https) == 0 || navigation.uri == "about:blank";
    if (!allowed) {
        attempt->refused.insert(navigation.uri);
        Log::warning("The sign-on window refuses to open " + foundation::network::redactedURLText(navigation.uri));
    }
    return allowed;
}

void handleLoad(const std::shared_ptr<Attempt>& attempt, const platform::web::LoadEvent& event)
{
    using Kind = platform::web::LoadEvent::Kind;
    if (attempt->finished)
        return;
    if (event.kind == Kind::finished) {
        focusPage(attempt);
        return;
    }
    if (event.kind != Kind::failed && event.kind != Kind::processEnded)
        return;
    if (event.kind == Kind::failed && attempt->refused.count(event.uri))
        return;
    std::string description
        = attempt->tlsProblem ? *attempt->tlsProblem : "The sign-on page could not be loaded: " + event.error;
    Log::error(description + " (" + foundation::network::redactedURLText(event.uri) + ")");
    finish(attempt, signOnWindowError(std::move(description)));
}

gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data)
{
    if (keyval != GDK_KEY_Escape)
        return FALSE;
    if (auto attempt = static_cast<std::weak_ptr<Attempt>*>(data)->lock()) {
        Log::info("The sign-on window was closed with Escape");
        finish(attempt, cancellation());
    }
    return TRUE;
}

} // namespace

WebSignOnClient::WebSignOnClient(Settings settings)
    : settings_(std::move(settings))
{
}

WebSignOnClient::~WebSignOnClient()
{
    if (attempt_ && !attempt_->finished) {
        // The program ends while staff sign on: nobody waits for the answer.
        attempt_->finished = true;
        attempt_->completion = nullptr;
        closeWindow(attempt_);
    }
}

bool WebSignOnClient::isWindowOpen() const
{
    return attempt_ && !attempt_->finished && attempt_->window && attempt_->window->isOpen();
}

void WebSignOnClient::cancel()
{
    if (attempt_ && !attempt_->finished)
        finish(attempt_, cancellation());
}

void WebSignOnClient::authenticate(const SignOnRequest& request, Completion completion)
{
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [request, completion](WebSignOnClient& self) mutable {
                self.authenticate(request, std::move(completion));
            })))
        return;
    const bool production = request.environment == 0;
    if (request.useDelegatedIdentity && request.userName && !request.userName->empty()) {
        if (!production) {
            Log::info("Signing the delegated test identity on without the sign-on window");
            completion(SignOnResponse{.userName = request.userName,
                .serviceTicket = foundation::base64Encoded(*request.userName),
                .authType = 0});
            return;
        }
        Log::warning("The production sign-on service takes no delegated identity: staff sign on in the window");
    }
    if (isWindowOpen()) {
        completion(signOnWindowError("A sign-on is already in progress."));
        return;
    }
    unavailable_ = false;
    const auto signOnURL = settings_.addresses ? settings_.addresses(request.environment) : std::nullopt;
    if (!signOnURL) {
        const std::string text = std::string("No sign-on address is configured for the ")
            + (production ? "production" : "test") + " service (\"Environments.<environment>.signOnURL\").";
        Log::error(text);
        unavailable_ = true;
        completion(signOnWindowError(text));
        return;
    }
    const auto address = signOnPageAddress(*signOnURL, request);
    if (!address) {
        const std::string text = "The sign-on address is not an https address.";
        Log::error(text);
        unavailable_ = true;
        completion(signOnWindowError(text));
        return;
    }
    open(request, *address, std::move(completion));
}

void WebSignOnClient::open(const SignOnRequest& request, const std::string& address, Completion completion)
{
    auto attempt = std::make_shared<Attempt>();
    attempt->completion = std::move(completion);
    attempt->production = request.environment == 0;
    attempt->roots = settings_.testServiceRoots.value_or(foundation::deploymentRootsFolder());
    platform::web::WebHostOptions options;
    options.ephemeralSession = true;
    attempt->page = platform::web::WebHost::create(std::move(options));
    if (attempt->page) {
        platform::gtk::WindowOptions windowOptions;
        windowOptions.title = std::string(windowTitle);
        windowOptions.size = platform::ui::Size{520, 680};
        windowOptions.minimumSize = platform::ui::Size{360, 420};
        windowOptions.decorated = true;
        windowOptions.closable = true;
        windowOptions.resizable = true;
        // Above the content windows, which keep above the desktop's others.
        windowOptions.keepAbove = true;
        attempt->window = platform::gtk::WindowHost::create(attempt->page->view(), std::move(windowOptions));
    }
    if (!attempt->window) {
        // No web view (no display its processes reach, no sandbox they start in), or no window.
        const auto reason = attempt->page ? std::nullopt : platform::web::WebHost::unavailableReason();
        const std::string text = reason ? "The sign-on page cannot be shown: " + *reason + "."
                                        : "No display to show the sign-on window on.";
        Log::error(text);
        unavailable_ = true;
        attempt->page.reset();
        auto answer = std::move(attempt->completion);
        answer(signOnWindowError(text));
        return;
    }
    attempt_ = attempt;
    const std::weak_ptr<Attempt> weak = attempt;

    attempt->page->setNavigationPolicy([weak](const platform::web::Navigation& navigation) {
        const auto attempt = weak.lock();
        return attempt && decideNavigation(attempt, navigation);
    });
    attempt->page->setLoadHandler([weak](const platform::web::LoadEvent& event) {
        if (const auto attempt = weak.lock())
            handleLoad(attempt, event);
    });
    attempt->page->setTlsFailureHandler([weak](const platform::web::TlsFailure& failure) {
        const auto attempt = weak.lock();
        return attempt && decideTlsFailure(attempt, failure);
    });
    attempt->window->setClosedHandler([weak] {
        if (const auto attempt = weak.lock()) {
            Log::info("The sign-on window was closed");
            finish(attempt, cancellation());
        }
    });
    attempt->window->setFirstFrameHandler([weak] {
        if (const auto attempt = weak.lock())
            focusPage(attempt);
    });

    // Screen readers announce the window by its title and purpose; Escape cancels wherever the
    // focus is, before the page sees the key.
    auto* window = static_cast<GtkWindow*>(attempt->window->nativeWindow());
    gtk_accessible_update_property(GTK_ACCESSIBLE(window), GTK_ACCESSIBLE_PROPERTY_LABEL, windowTitle.data(),
        GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Sign on with your staff account. Escape cancels.", -1);
    gtk_accessible_update_property(
        GTK_ACCESSIBLE(attempt->page->widget()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Sign-on page", -1);
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect_data(
        keys, "key-pressed", G_CALLBACK(onKeyPressed), new std::weak_ptr<Attempt>(weak),
        [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Attempt>*>(data); }, GConnectFlags(0));
    gtk_widget_add_controller(GTK_WIDGET(window), keys);

    if (settings_.windowShown)
        settings_.windowShown(*attempt->window, *attempt->page);
    Log::info("Opening the sign-on window at " + foundation::network::redactedURLText(address));
    attempt->page->load(address);
    attempt->window->present();
    focusPage(attempt);
}

std::shared_ptr<SignOnClient> SignOnClient::makeDefault(SignOnAddressLookup addresses)
{
    return std::make_shared<WebSignOnClient>(WebSignOnClient::Settings{.addresses = std::move(addresses)});
}

} // namespace vitrane::app
