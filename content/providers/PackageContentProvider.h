#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/model/ContentDataEntry.h"
#include "foundation/core/AnyError.h"
#include "foundation/future/Future.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/provider/ContentImage.h"
#include "viewengine/provider/ContentProviderConfiguration.h"
#include "viewengine/provider/StateProperties.h"

namespace platform::ui {
class View;
}
namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewContextAdapter;
class ViewData;
struct Action;
struct ContentAction;
} // namespace vitrane::ui

namespace vitrane::core {

struct HeroProductRebinding;
class NetworkRequestManager;
class Package;

// The content provider of one package: every view of a page resolves its bindings through it. A
// page gets one; views showing one item of a collection or one product get scoped copies. Every
// provider is registered with PackageContentProviderManager under its package's identifier, so
// that closing the package cuts it loose (its package becomes the manager's empty one).
//
// Held as std::shared_ptr and made only through make<>() (which registers it); subclasses add
// their own constructor taking the Key first. Used on the main thread; `package` is replaced
// there too, so a view reads the old package or the empty one, never a torn value. The fields are
// plain (their accessors are not overridable): the manager's clean-up runs no provider code.
//
// Views reach it through contentProvider(), its ui::ContentProvider face. That face forwards only
// the entry lookup, text, scoping and the four actions to the overridable operations here; every
// other answer comes from this class's own implementation, so a subclass overriding, say,
// heroProductCode() does not change what views read.
class PackageContentProvider : public std::enable_shared_from_this<PackageContentProvider> {
public:
    // Only make<>() can give one out, so no provider escapes registration.
    class Key {
        friend class PackageContentProvider;
        Key() = default;
    };

    using TextCollectionBuilder = std::function<platform::ui::View(
        const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier)>;
    using Configuration = ui::ContentProviderConfiguration;

    PackageContentProvider(Key key, std::shared_ptr<Package> package, std::optional<std::string> bindingIdentifier,
        std::optional<std::string> productIdentifier, std::shared_ptr<NetworkRequestManager> network,
        std::optional<std::string> qrCodeUrl);
    virtual ~PackageContentProvider();
    PackageContentProvider(const PackageContentProvider&) = delete;
    PackageContentProvider& operator=(const PackageContentProvider&) = delete;

    // A new provider of type T (this class or a subclass; named explicitly), registered with the manager; the
    // registration completes later on the manager's queue.
    template <typename T, typename... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        static_assert(std::is_base_of_v<PackageContentProvider, T>);
        auto provider = std::make_shared<T>(Key{}, std::forward<Args>(args)...);
        provider->registerWithManager();
        return provider;
    }
    static std::shared_ptr<PackageContentProvider> make(std::shared_ptr<Package> package,
        std::optional<std::string> bindingIdentifier = std::nullopt,
        std::optional<std::string> productIdentifier = std::nullopt,
        std::shared_ptr<NetworkRequestManager> network = nullptr, std::optional<std::string> qrCodeUrl = std::nullopt)
    {
        return make<PackageContentProvider>(std::move(package), std::move(bindingIdentifier),
            std::move(productIdentifier), std::move(network), std::move(qrCodeUrl));
    }

    // Points every provider of the package at the manager's empty package and forgets them; the
    // package calls it last when it closes. Returns at once.
    static void cleanup(const Package& package);

    // ---- stored fields
    const std::shared_ptr<Package>& package() const { return package_; }
    void setPackage(std::shared_ptr<Package> package) { package_ = std::move(package); }
    const std::optional<std::string>& bindingIdentifier() const { return bindingIdentifier_; }
    void setBindingIdentifier(std::optional<std::string> identifier) { bindingIdentifier_ = std::move(identifier); }
    const std::optional<std::string>& productIdentifier() const { return productIdentifier_; }
    void setProductIdentifier(std::optional<std::string> identifier) { productIdentifier_ = std::move(identifier); }
    const std::shared_ptr<NetworkRequestManager>& network() const { return network_; }
    void setNetwork(std::shared_ptr<NetworkRequestManager> network) { network_ = std::move(network); }
    const std::optional<std::string>& qrCodeUrl() const { return qrCodeUrl_; }
    void setQrCodeUrl(std::optional<std::string> url) { qrCodeUrl_ = std::move(url); }
    // Installed by the provider's owner; never carried over to other providers.
    const TextCollectionBuilder& textCollectionBuilder() const { return textCollectionBuilder_; }
    void setTextCollectionBuilder(TextCollectionBuilder builder) { textCollectionBuilder_ = std::move(builder); }
    const std::optional<Configuration>& contentConfiguration() const { return contentConfiguration_; }
    void setContentConfiguration(std::optional<Configuration> configuration)
    {
        contentConfiguration_ = std::move(configuration);
    }

    // ---- scoping
    // `provider` scoped to a view's configuration: a provider of another type comes back
    // unchanged; a package content provider goes through configuredProvider(), and when the
    // result is not a Provider, the given one comes back unchanged.
    template <typename Provider>
    std::shared_ptr<Provider> configuredContentProvider(
        const std::shared_ptr<Provider>& provider, const Configuration& configuration) const
    {
        std::shared_ptr<PackageContentProvider> own;
        if constexpr (std::is_base_of_v<PackageContentProvider, Provider>)
            own = provider;
        else if constexpr (std::is_same_v<Provider, ui::ContentProvider>)
            own = from(provider);
        else if constexpr (std::is_polymorphic_v<Provider>)
            own = std::dynamic_pointer_cast<PackageContentProvider>(provider);
        if (!own)
            return provider;
        auto scoped = configuredProvider(own, configuration);
        if constexpr (std::is_same_v<Provider, PackageContentProvider>) {
            return scoped;
        } else if constexpr (std::is_same_v<Provider, ui::ContentProvider>) {
            return scoped->contentProvider();
        } else {
            auto converted = std::dynamic_pointer_cast<Provider>(scoped);
            return converted ? converted : provider;
        }
    }
    // The overridable step: an item identifier gives a copy with that binding identifier, then a
    // product identifier a copy with that product identifier; the result (the provider itself when
    // neither is set) carries mergedConfiguration().
    virtual std::shared_ptr<PackageContentProvider> configuredProvider(
        const std::shared_ptr<PackageContentProvider>& provider, const Configuration& configuration) const;
    // The configuration a scoped copy of this provider carries: the given one, merged over this
    // provider's when it has one.
    virtual Configuration mergedConfiguration(const Configuration& configuration) const;
    virtual std::optional<Configuration> activeConfiguration() const;
    // New providers for the same package, network and QR-code text, with another binding
    // (product) identifier; no text-collection builder, no configuration.
    virtual std::shared_ptr<PackageContentProvider> contentProviderForBindingIdentifier(std::string identifier) const;
    virtual std::shared_ptr<PackageContentProvider> contentProviderForProductIdentifier(std::string identifier) const;
    // Sets qrCodeUrl and returns this provider.
    virtual std::shared_ptr<PackageContentProvider> settingQRCodeURL(std::optional<std::string> url);

    // ---- lookups
    // The root node of the package's component, else page, whose identifier is the text read as
    // a UUID; none for a text that is no UUID or an identifier nothing has.
    virtual std::shared_ptr<ui::ViewData> viewData(std::string_view identifier) const;
    // The entry bound to an identifier for a node: a custom provider's or the disclaimers' or the
    // environment's, the state-bound one, else the current locale's entry of the identifier scoped
    // to this provider's item and product (`lenient` also accepts the unscoped one inside a
    // product), through aliases and links; else the node's fallback binding, once.
    virtual std::optional<ContentDataEntry> resolveEntry(std::string_view identifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties, bool lenient, bool isFallback) const;
    // The entry the node's custom providers, the page's legal disclaimers or the environment give.
    virtual std::optional<ContentDataEntry> customContentEntry(
        std::string_view identifier, const ui::ViewData& viewData) const;
    // The entry a "binding" state property under the node's observed property names.
    virtual std::optional<ContentDataEntry> stateBoundEntry(
        const ui::StateProperties& stateProperties, const ui::ViewData& viewData) const;
    // Whether the lookup finds an entry (the shared empty entry counts as none).
    virtual bool hasContent(std::string_view identifier, const ui::ViewData& viewData) const;
    // The bound entry's value; "" without one.
    virtual std::string text(
        std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const;
    // The bound entry, else (when asked) the entry of the node's placeholder image binding.
    virtual std::optional<ContentDataEntry> imageEntry(
        std::string_view identifier, const ui::ViewData& viewData, bool usePlaceholder) const;
    virtual std::optional<std::string> imageClass(std::string_view identifier, const ui::ViewData& viewData) const;
    // An image node's entry's accessibility text; any other node's bound (alternate) label.
    virtual std::string accessibilityLabel(
        const ui::ViewData& viewData, bool alternateState, const ui::StateProperties& stateProperties) const;

    // ---- assets
    // The bound image read from its local file: the placeholder without an entry, while the
    // file is missing (its download is then started) or unreadable; an empty image for bytes
    // that are no picture.
    virtual ui::ContentImage image(std::string_view identifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties, bool usePlaceholder = true) const;
    // Its pixel size; zero wherever image() gives no picture.
    virtual platform::ui::Size imageSize(
        std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const;
    // The local file of the bound video; none while it is missing (its download is then started).
    virtual std::optional<std::filesystem::path> video(
        std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const;
    // The package's file of the entry's asset, inside the package's folder; none without one.
    virtual std::optional<std::filesystem::path> assetURL(const ContentDataEntry& entry) const;

    // ---- collections (read from the current locale at the call)
    // (title, identifier) pairs; a title is the item's value, "Unknown" without one.
    using CollectionItem = std::pair<std::string, std::string>;
    // The sub-dictionaries of the first dictionary of the identifier; without one, the items of
    // the bound entry's collection.
    virtual std::vector<CollectionItem> collectionEntries(
        std::string_view identifier, const ui::ViewData& viewData) const;
    virtual std::vector<std::string> collectionEntryIdentifiers(
        std::string_view identifier, const ui::ViewData& viewData) const;
    // The items of the bound entry's collection (a text-collection view's list; the identifier is
    // its data identifier with its variations applied).
    virtual std::vector<CollectionItem> textCollectionItems(
        std::string_view dataIdentifier, const ui::ViewData& viewData) const;
    // The values of the entries of every item of every member of the collection entry (a
    // self-checkout view's products); a collection reference is moved under this provider's item.
    virtual std::vector<std::string> selfCheckoutPartNumbers(
        const std::optional<std::string>& collectionEntryIdentifier) const;
    // The current locale's entry of the identifier as indexed, with no scoping.
    virtual std::optional<ContentDataEntry> contentEntry(std::string_view identifier) const;

    // ---- actions
    // Sets, or clears, an environment value; default values are read from the package instead.
    virtual void performContentAction(const ui::ContentAction& action) const;
    // Posts "presentWindow" or "dismissWindow" with the window's identifier.
    virtual void performWindowAction(const ui::Action& action) const;
    // The next locale, or the one a binding names; then announces the refresh in any case.
    virtual void switchLocale(bool fromBinding, std::string_view identifier) const;
    // The bound value in each of the store's locales (the default first) as the environment
    // collection of the key.
    virtual void publishLocalizedValues(
        std::string_view identifier, std::string_view key, const ui::ViewData& viewData) const;

    // ---- the view engine's face
    class Conformance;
    // This provider as views see it; it keeps this provider alive.
    std::shared_ptr<ui::ContentProvider> contentProvider();
    std::shared_ptr<const ui::ContentProvider> contentProvider() const;
    // The package content provider behind a face handed out by contentProvider(); null for any
    // other provider.
    static std::shared_ptr<PackageContentProvider> from(const std::shared_ptr<const ui::ContentProvider>& provider);

    // ---- listings (read from the package at the call)
    virtual std::vector<std::string> stringKeys() const;
    virtual std::vector<std::string> assetNames() const;
    // The file names of the video assets.
    virtual std::vector<std::string> videoAssetNames() const;
    virtual std::vector<std::string> websiteNames() const;
    virtual std::vector<std::string> propertyKeys() const;
    // The names of the pages, then of every component of the package.
    virtual std::vector<std::string> pageAndComponentNames() const;
    virtual std::vector<std::string> componentNames() const;

    // A view that shows nothing.
    virtual platform::ui::View emptyView() const;

    // ---- complex views (PackageCustomViews.cpp)
    // The view of a custom node, as the view engine asks for it: the builder of the kind its
    // content names exactly; for no kind, the tree of the component or page its view key names,
    // shown through a CompositeView with this provider, or nothing when there is none. The page's
    // store and the view context are used by the kinds that take them from the caller.
    platform::ui::View customView(const std::shared_ptr<ui::ViewData>& viewData,
        const std::shared_ptr<ui::CompositeSettings>& settings,
        const std::shared_ptr<ui::ViewContextAdapter>& viewContext) const;
    // The kinds' builders are their topics' (ComplexViewCatalogue.h); the provider builds the QR
    // code itself: the code of the text bound through the node's data binding (else the QR-code
    // text), in the node's QR-code look, framed square by the smaller of its frame sizes when both
    // are known.
    platform::ui::View qrCodeView(
        const std::shared_ptr<ui::ViewData>& viewData, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    // The view of one item of a carousel: the node through a CompositeView with the given
    // provider, or with a new item provider for the identifier when none is given.
    platform::ui::View carouselItemView(const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier,
        const std::shared_ptr<PackageContentProvider>& provider) const;
    // The view of one item of a text collection: the installed text-collection builder's, else
    // the node through a CompositeView with a new item provider for the identifier.
    platform::ui::View textCollectionItemView(
        const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier) const;
    // A provider for one item: this one's package, product, network and QR-code text, bound to
    // the item's identifier.
    std::shared_ptr<PackageContentProvider> itemProvider(const std::string& identifier) const;
    // The items of the current locale's collection entry rebound to the package's hero products
    // (HeroProductRebinding.h has the carousel and plural forms).
    HeroProductRebinding heroProductRebinding(std::string_view collectionEntryIdentifier) const;

    // ---- context
    // "/" + the websites folder + "/" + the node's web base path, whose leading two-letter
    // country ("CA_shop") is replaced by the store's.
    virtual std::string webContentPath(const ui::ViewData& viewData) const;
    virtual std::string storeCountryCode() const;
    // Whether the node depends on content under the prefix, or without one on environment
    // content (its bindings, then the identifiers of a current-product provider node).
    virtual bool usesCustomContent(const ui::ViewData& viewData, const std::optional<std::string>& prefix) const;
    virtual std::string currentLocale() const;
    // The first hero product's codes joined by "."; "" without hero products.
    virtual std::string heroProductCode() const;
    // The family the first font model for the store's country names (none for "System"); none
    // when the store's country is not among the settings' countries.
    virtual std::optional<std::string> fontFamilyOverride() const;
    virtual std::string bindingIdentifierOrEmpty() const;
    // The current product the node's product provider names, else productIdentifier.
    virtual std::optional<std::string> productIdentifierFor(const ui::ViewData& viewData) const;
    virtual bool isScreenReaderRunning() const;
    static bool isCollectionIdentifier(std::string_view identifier);

    // The shared entry that stands for "nothing here": empty texts, every option absent.
    static const ContentDataEntry& emptyContentDataEntry();

protected:
    // Queues the registration of this provider under its package's identifier (read now, on the
    // caller's thread, so a clean-up asked later is always queued after it).
    void registerWithManager();
    // Fetches the entry's asset into the package.
    virtual foundation::Future<std::optional<foundation::AnyError>> downloadAsset(const ContentDataEntry& entry) const;
    // Starts the download of the entry's asset unless one is already running for this package
    // and entry; a failure is logged with the prefix, naming the operation.
    void startDownload(const ContentDataEntry& entry, std::string_view operation, std::string_view logPrefix) const;
    // The face views see, for the lookups here that take one (tokens, variations).
    const ui::ContentProvider& face() const;

private:
    struct PictureCheck {
        bool shown = false;
        platform::ui::Size size;
    };
    // The check of a local picture file, shared with every view and provider through the UI
    // runtime's picture cache: the file is read and decoded once (on a worker) however many
    // views bind it. None while it cannot be read.
    std::optional<PictureCheck> checkPicture(const std::filesystem::path& file) const;

    std::shared_ptr<Package> package_;
    std::optional<std::string> bindingIdentifier_;
    std::optional<std::string> productIdentifier_;
    std::shared_ptr<NetworkRequestManager> network_;
    std::optional<std::string> qrCodeUrl_;
    TextCollectionBuilder textCollectionBuilder_;
    std::optional<Configuration> contentConfiguration_;
    std::unique_ptr<Conformance> conformance_;
};

// The identifier moved onto a prefix: the prefix's pieces (split at ".", empty pieces count),
// then the identifier's pieces past the prefix's count; unchanged when empty or when the prefix
// has as many pieces or more.
std::string rebasedIdentifier(std::string_view identifier, std::string_view prefix);

} // namespace vitrane::core
