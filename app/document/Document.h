#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/Cancellable.h"

namespace platform::web {
class WebHost;
}
namespace vitrane::core {
class Package;
class Page;
class PackageContentProvider;
struct PackageArchiveReader;
struct RuntimePreviewSettings;
} // namespace vitrane::core
namespace vitrane::ui {
class ContentProvider;
class EventTracker;
class ViewData;
} // namespace vitrane::ui
namespace vitrane::webbridge {
class Session;
class WKWebView;
} // namespace vitrane::webbridge

namespace vitrane::app {

class LifecycleContext;
class LifecycleWebContent;

// The open content package: opened from its folder, bound to this device (or to the builder's
// preview selections), with its web session started, prices loaded and analytics connected.
// Main thread only. Its owner calls close() before it lets it go.
class Document : public std::enable_shared_from_this<Document> {
public:
    static constexpr std::string_view configurationDidChangeNotification = "QVA.configurationDidChange";
    static constexpr std::string_view pollingIntervalKey = "PersonalizedComparePollingInterval";
    static constexpr double defaultPollingInterval = 15;
    static constexpr std::string_view runtimePreviewSettingsExtension = "rtps";
    static constexpr std::string_view uiTestArgument = "setupForPackageCanLoadUITest";

    using Outcome = foundation::Result<std::monostate, foundation::AnyError>;
    using PricingCompletion = std::function<void(Outcome)>;

    // What the document needs beyond the lifecycle's public face.
    struct Collaborators {
        // The runtime preview settings the builder applied last; none reads the ".rtps" file.
        std::function<std::optional<core::RuntimePreviewSettings>()> appliedRuntimePreviewSettings;
        // Loads the package's prices and completes once; a pricing manager over the lifecycle and
        // its standard defaults when not given.
        std::function<void(LifecycleContext&, const std::shared_ptr<core::Package>&, PricingCompletion)> loadPricing;
        // The analytics receiver of the package's views (the tracker of the analytics front too);
        // none leaves the package's tracker as it is.
        std::shared_ptr<ui::EventTracker> tracker;
        // Told of each configured package (held weakly by the log managers).
        std::function<void(const std::shared_ptr<core::Package>&)> packageConfigured;
    };

    using Opened = std::shared_ptr<Document>;
    // Imports the unpacked package folder with the process-wide sealing key; completes on the
    // main queue with the document, or with null after the error system event (`failed`, when
    // given, is told the error's text first).
    static foundation::Future<Opened> open(const core::PackageArchiveReader& reader, std::filesystem::path packageURL,
        Collaborators collaborators, std::function<void(const std::string& error)> failed = {});
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::shared_ptr<core::Package>& package() const { return package_; }
    const std::filesystem::path& fileURL() const { return fileURL_; }
    const std::optional<foundation::UUID>& selectedPage() const { return selectedPage_; }
    // The page the document's window shows: the page a builder's preview selected, when the
    // package holds it, else the package's landing page. Null when the package holds neither.
    std::shared_ptr<core::Page> shownPage() const;
    bool isObservingConfiguration() const { return static_cast<bool>(configurationChangedToken_); }

    // Binds the package to the device or to the builder preview, starts or stops the web session,
    // keeps the polling interval current, loads prices when asked and connects analytics. Every
    // step runs again on each call.
    void configure(LifecycleContext& lifecycle, bool loadPricing);
    // Ends the configuration's observation, stops the web session (of the last configuration)
    // and releases the package's content.
    void close();

    // Why the page cannot be shown, naming the file and the reason: its view tree does not read, or
    // the content of the package's current locale does not. None when it can be shown. The first
    // call for a page checks it and logs every refusal and every value its lenient reading left
    // out (with the file, the node and the reason); later calls answer from that check.
    std::optional<std::string> pageRefusal(core::Page& page);

    // The completion of the price load: an error event on failure; on success an info event and
    // "Package.contentRefreshed".
    static void handleDynamicFeedLoad(const Outcome& outcome);

    // Every web-view node of the package that preloads (its flag resolved through its variations).
    static std::vector<std::shared_ptr<ui::ViewData>> allPreLoadableWebViews(
        const core::Package& package, const ui::ContentProvider& contentProvider);
    // The session's web view of each preloading node (made, or the one it holds for the node).
    static std::vector<std::shared_ptr<webbridge::WKWebView>> createWKWebViews(
        const std::vector<std::shared_ptr<ui::ViewData>>& nodes, const ui::ContentProvider& contentProvider,
        bool isInspectable, webbridge::Session* session = nullptr);
    // Every web-view node of the package.
    static std::vector<std::shared_ptr<ui::ViewData>> allWebViews(
        const core::Package& package, const ui::ContentProvider& contentProvider);

private:
    Document(std::shared_ptr<core::Package> package, std::filesystem::path fileURL, Collaborators collaborators);
    void bindToDevice(LifecycleContext& lifecycle);
    void bindToBuilder(LifecycleContext& lifecycle);
    void applyPollingInterval(LifecycleContext& lifecycle);
    // Whether the package holds the locale's content, read now when it was not yet.
    bool contentDataRead(const std::string& locale);

    std::shared_ptr<core::Package> package_;
    std::filesystem::path fileURL_;
    std::optional<foundation::UUID> selectedPage_;
    platform::AnyCancellable configurationChangedToken_;
    Collaborators collaborators_;
    std::shared_ptr<LifecycleWebContent> webContent_;
    std::map<foundation::UUID, std::optional<std::string>> pageChecks_;
};

} // namespace vitrane::app
