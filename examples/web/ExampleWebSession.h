#pragma once

#include <filesystem>
#include <memory>

namespace vitrane::webbridge {
class BridgeWebSession;
}

namespace vitrane::examples {

struct PageDisplay;

// The web session of a shown package, as the application keeps one: the bridge's shared session
// started for the package folder (its web content served under "SignKit", the scheme and script
// name the package pages use) and installed as the view engine's web session, so that the
// web-content views of the package's pages show their pages through the bridge. While it lives;
// one at a time.
class ExampleWebSession {
public:
    explicit ExampleWebSession(const std::filesystem::path& packageFolder);
    // Stops the session and uninstalls it.
    ~ExampleWebSession();
    ExampleWebSession(const ExampleWebSession&) = delete;
    ExampleWebSession& operator=(const ExampleWebSession&) = delete;

    // Builds and starts loading, ahead of display, the web views of the page's local web-content
    // nodes that ask to be preloaded, as a document does when it opens a package: the page's
    // web-content views take them, their pages already there to hear the first events.
    void preload(const PageDisplay& display) const;

    webbridge::BridgeWebSession& webSession() const { return *webSession_; }

private:
    std::shared_ptr<webbridge::BridgeWebSession> webSession_;
};

} // namespace vitrane::examples
