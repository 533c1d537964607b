#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/server/SignOnClient.h"

namespace platform::gtk {
class WindowHost;
}
namespace platform::web {
class WebHost;
}

namespace vitrane::app {

// The program's staff sign-on: the sign-on service's own page in a window of the program.
//
// A request opens the window at the service's address for the request's environment (the
// configuration's "Environments.<ENV>.signOnURL"; production for environment 0, the current
// test environment for 1) with the callback address, the application identifier and the fallback
// client parameters (signOnPageAddress). The service redirects to the callback once the user has
// signed on; the window intercepts that navigation, never loads it, and answers its ticket and
// user name (readSignOnCallback). Closing the window (its close button, Escape) is the user's
// cancellation ("KeyloomErrorDomain", -100). A page that does not load, an untrusted server or a
// faulty callback is an error of the window's own domain. Every request is answered once, on the
// main thread.
//
// TLS verification is never turned off. The page has a network session of its own; for the test
// service only, a server whose chain the system does not trust is trusted when the chain leads to
// one of the deployment's root certificates (PEM files in the roots folder) and names the host:
// then exactly that server certificate is accepted for that host, and the page loads again.
// WebKit keeps such an exception in its network process for as long as that runs, so a later
// page reaching that host with that very certificate is not asked again. The production
// service is trusted through the system's roots alone.
//
// A request for a delegated identity (automated test runs) is answered without a window, for the
// test service only: the ticket is the user name, Base64-encoded (the test service decides whether
// it accepts that identity). For the production service the delegation is ignored and the window
// opens as for anyone.
//
// Main thread only.
class WebSignOnClient final : public SignOnClient, public std::enable_shared_from_this<WebSignOnClient> {
public:
    struct Settings {
        // The sign-on address of the production (0) or the test (1) service.
        SignOnAddressLookup addresses{};
        // The folder of the roots trusted, besides the system's, for the test service; the
        // deployment's roots folder when not given.
        std::optional<std::filesystem::path> testServiceRoots{};
        // Told when a sign-on window has been made, before it shows (tests drive it).
        std::function<void(platform::gtk::WindowHost&, platform::web::WebHost&)> windowShown{};
    };

    static constexpr std::string_view windowTitle = "Staff Sign-On";

    explicit WebSignOnClient(Settings settings);
    ~WebSignOnClient() override;
    WebSignOnClient(const WebSignOnClient&) = delete;
    WebSignOnClient& operator=(const WebSignOnClient&) = delete;

    void authenticate(const SignOnRequest& request, Completion completion) override;
    // False once a request found no usable sign-on address or no display: the next request
    // would fail the same way at once.
    bool isServiceAvailable() const override { return !unavailable_; }

    // Whether a sign-on window is open now.
    bool isWindowOpen() const;
    // Closes the open window as the user would: the request is cancelled.
    void cancel();

    struct Attempt;

private:
    void open(const SignOnRequest& request, const std::string& address, Completion completion);

    Settings settings_;
    std::atomic<bool> unavailable_{false};
    std::shared_ptr<Attempt> attempt_;
};

} // namespace vitrane::app
