#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/array.hpp>

#include "content/complex/LoadableViewState.h"
#include "content/providers/ComplexViewBuilders.h"
#include "foundation/core/AnyError.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/properties/TextTokens.h"

namespace vitrane::ui {
class CompositeSettings;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class NetworkRequestManager;
class Package;
class PackageContentProvider;
struct Product;

// The link of one runtime-URL node: asks the back end for a link made for the node's feature,
// holds the state the node's view shows and publishes the link to the page. One per node, found
// by the node's state-property key until its package closes; it keeps the package, request
// manager, node and provider it was made with. Main thread only.
class RuntimeURLGeneratorManager : public PackageViewManagers<RuntimeURLGeneratorManager>,
                                   public platform::ObservableObject,
                                   public std::enable_shared_from_this<RuntimeURLGeneratorManager> {
    struct Key {
        explicit Key() = default;
    };

public:
    // Called once a cycle ends: the error of a failed one (none otherwise) and whether it failed.
    using Completion = std::function<void(const std::optional<foundation::AnyError>& error, bool failed)>;

    // The link shown without asking the back end, while the settings mock a state.
    static constexpr const char* placeholderLink = "https://example.com/";
    static constexpr const char* builderBundleIdentifier = "com.vastel.ozt.VitraneBuilder";

    // The node's manager: the one in the table under its key, unchanged, else a new one stored there.
    static std::shared_ptr<RuntimeURLGeneratorManager> shared(std::shared_ptr<Package> package,
        std::shared_ptr<NetworkRequestManager> network, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<PackageContentProvider> provider);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    RuntimeURLGeneratorManager(Key, std::shared_ptr<Package> package, std::shared_ptr<NetworkRequestManager> network,
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> provider);

    platform::Published<LoadableViewState> state{this, LoadableViewState::loading};
    platform::Published<std::optional<std::string>> link{this};

    const std::shared_ptr<NetworkRequestManager>& network() const { return network_; }
    const std::shared_ptr<Package>& package() const { return package_; }
    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    const std::shared_ptr<PackageContentProvider>& provider() const { return provider_; }

    // One request cycle: loading, then the mocked state or the back end's answer (handled on the
    // main queue). `settings` receives the published link.
    void generateLink(const std::shared_ptr<ui::CompositeSettings>& settings, Completion completion = nullptr);
    // Keeps the link, reports it, publishes it into the page's environment values and is ready.
    void didReceiveLink(const std::string& link, const std::shared_ptr<ui::CompositeSettings>& settings);
    // Reports the error, forgets the link and shows the error; an earlier published link stays.
    void didFailToGetLink(const foundation::AnyError& error);

    // The products as their own JSON coding writes them; an empty list (and an error event) when
    // that is not a list of objects.
    static boost::json::array productsJSON(const std::vector<Product>& products);
    // One single-entry object per token: the key without a leading "$", then a leading "{", then a
    // trailing "}"; the value as it is.
    static std::vector<std::map<std::string, std::string>> tokenBindings(const ui::TextTokens& tokens);

private:
    const std::shared_ptr<NetworkRequestManager> network_;
    const std::shared_ptr<Package> package_;
    const std::shared_ptr<ui::ViewData> viewData_;
    const std::shared_ptr<PackageContentProvider> provider_;
};

} // namespace vitrane::core
