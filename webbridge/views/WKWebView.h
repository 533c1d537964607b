#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::web {
class WebHost;
struct EvaluationResult;
struct Navigation;
} // namespace platform::web

namespace vitrane::webbridge {

class ContentCoordinator;
class LoopbackMediaRelay;

// A web view of the bridge: a web host whose page reaches a content coordinator (posted messages
// under the configuration's script name, requests under its scheme), and what the bridge needs
// to know of it besides. Main thread.
class WKWebView final : public std::enable_shared_from_this<WKWebView> {
public:
    struct Options {
        bool isInspectable = false;
        bool showsScrollIndicators = true;
    };
    // Null without a display to make web views on.
    static std::shared_ptr<WKWebView> make(const Options& options);

    explicit WKWebView(std::shared_ptr<platform::web::WebHost> host);
    ~WKWebView();
    WKWebView(const WKWebView&) = delete;
    WKWebView& operator=(const WKWebView&) = delete;

    platform::web::WebHost& host() const { return *host_; }
    const std::shared_ptr<platform::web::WebHost>& sharedHost() const { return host_; }

    // Posted messages under `scriptName` and requests under `scheme` go to the coordinator, held
    // weakly (its owner keeps it); so do the page's media requests, through a loopback relay.
    // From then on the page and its frames stay on what the package serves
    // (packageNavigationPolicy).
    void connect(const std::shared_ptr<ContentCoordinator>& coordinator, const std::string& scriptName,
        const std::string& scheme);

    // The navigations a package's web view allows: documents under `scheme` (what the package
    // serves) and the blank and inline documents its pages make, in the page and in its frames;
    // no other site, no new window. Each refusal is logged (the address without its query values).
    // Only package documents may then post to the bridge: WebKit does not say which frame posted,
    // so no frame of another origin may load at all.
    static std::function<bool(const platform::web::Navigation&)> packageNavigationPolicy(const std::string& scheme);

    // Loads the address; a load still running after `timeoutSeconds` is stopped.
    void load(const std::string& address, double timeoutSeconds = 60);
    // How many loads were asked for.
    std::uint64_t loadCount() const { return loads_; }

    // Evaluates `script` in the page. Once connected, a script evaluated while a load ordered here
    // has not yet given its whole document waits for it, in order with the others: the document
    // is parsed and every script of its head and body has run, so the page hears what the
    // application told it while it loaded. A closed page hears nothing (nor is its completion
    // called).
    void evaluate(const std::string& script, std::function<void(const platform::web::EvaluationResult&)> completion);

    // Ends the page; the coordinator hears of the requests it was still serving.
    void close();
    bool isClosed() const;

private:
    struct Waiting {
        std::string script;
        std::function<void(const platform::web::EvaluationResult&)> completion;
    };
    void documentLoaded();

    std::shared_ptr<platform::web::WebHost> host_;
    std::weak_ptr<ContentCoordinator> coordinator_;
    // Serves the page's media elements (started with the first connection).
    std::unique_ptr<LoopbackMediaRelay> mediaRelay_;
    std::set<std::uint64_t> runningTasks_;
    std::uint64_t loads_ = 0;
    // Whether the page says when its document is whole (from the first connection on), and
    // whether the document of the load ordered last has yet to say so.
    bool hearsDocuments_ = false;
    bool awaitingDocument_ = false;
    std::vector<Waiting> waiting_;
};

} // namespace vitrane::webbridge
