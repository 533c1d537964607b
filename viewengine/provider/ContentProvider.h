#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "viewengine/provider/ContentImage.h"
#include "viewengine/provider/ContentProviderConfiguration.h"
#include "viewengine/provider/LocaleChangeStyle.h"
#include "viewengine/provider/StateProperties.h"

namespace platform::ui {
class View;
}

namespace vitrane::ui {

class CompositeSettings;
class ViewContextAdapter;
class ViewData;
struct Action;
struct ContentAction;

// How views, modifiers and conditions reach content that a node does not hold itself: bound
// texts, images, videos and collections, the store's country and locale, the current product,
// and the actions that change such content. Views never look into a package; they ask their
// provider, which they share (std::shared_ptr) with the views they build for their children.
//
// Absence is never an error: a lookup that finds nothing gives an empty text, an absent
// optional, the placeholder image or a zero size. A binding identifier is a plain text; an empty
// one never resolves. Every operation is called on the main thread and must not block: lookups
// of assets that are not local yet start their download and return at once.
class ContentProvider {
public:
    virtual ~ContentProvider();

    // 1. The bound image; the placeholder image when nothing is bound or the asset is not local
    //    yet (its download is then started) or its file cannot be read; an empty image when the
    //    file holds no image.
    virtual ContentImage image(
        std::string_view bindingIdentifier, const ViewData& viewData, const StateProperties& stateProperties) const = 0;
    // 2. The pixel size of the bound image; zero when there is none, it is not local yet or it
    //    cannot be decoded.
    virtual platform::ui::Size imageSize(
        std::string_view bindingIdentifier, const ViewData& viewData, const StateProperties& stateProperties) const = 0;
    // 3. The image class of the bound content entry; absent when nothing is bound.
    virtual std::optional<std::string> imageClass(
        std::string_view bindingIdentifier, const ViewData& viewData) const = 0;
    // 4. The value of the bound content entry (it may carry formatted-text markup); empty when
    //    nothing is bound or the entry has no value.
    virtual std::string text(
        std::string_view bindingIdentifier, const ViewData& viewData, const StateProperties& stateProperties) const = 0;
    // 5. The spoken text of a node: for an image node the accessibility text of the entry bound
    //    through its content, for any other node the text bound to the label of its (alternate)
    //    accessibility description; empty when there is none.
    virtual std::string accessibilityText(
        const ViewData& viewData, bool alternateState, const StateProperties& stateProperties) const = 0;
    // 6. The view of a custom or page node (a carousel, a text collection, a package component,
    //    ...), built for the node with the page's store and the view context above the node,
    //    which it hands to what it builds unchanged. An empty view when there is nothing to show.
    virtual platform::ui::View complexView(const std::shared_ptr<ViewData>& viewData,
        const std::shared_ptr<CompositeSettings>& settings,
        const std::shared_ptr<ViewContextAdapter>& viewContext) const = 0;
    // 7. The local file of the bound video; absent when nothing is bound or it is not local yet
    //    (its download is then started).
    virtual std::optional<std::filesystem::path> video(
        std::string_view bindingIdentifier, const ViewData& viewData, const StateProperties& stateProperties) const = 0;
    // 8. Where a web view's content lies inside the package.
    virtual std::string webContentPath(const ViewData& viewData, std::string_view text) const = 0;
    // 9. The two-letter country code of the package's store.
    virtual std::string storeCountryCode() const = 0;
    // 10. Whether the identifier resolves to a content entry (without collection-item scoping).
    virtual bool hasContent(std::string_view bindingIdentifier, const ViewData& viewData) const = 0;
    // 11. Sets or clears an environment value.
    virtual void performContentAction(const ContentAction& action) const = 0;
    // 12. Switches the package's locale (on to its next one, or to the bound one) and announces it.
    virtual void changeLocale(LocaleChangeStyle style, std::string_view propertyBinding) const = 0;
    // 13. Asks for a window to be presented or dismissed.
    virtual void performWindowAction(const Action& action) const = 0;
    // 14. The package's current locale identifier.
    virtual std::string currentLocale() const = 0;
    // 15. The first hero product's codes joined by "."; empty without a hero product.
    virtual std::string heroProductCode() const = 0;
    // 16. The font family that the package sets for the store's country, if any.
    virtual std::optional<std::string> customFontFamilyName() const = 0;
    // 17. The binding identifier of the collection item this provider stands for; empty when unscoped.
    virtual std::string collectionItemIdentifier() const = 0;
    // 18. The product whose content the node shows.
    virtual std::optional<std::string> productIdentifier(const ViewData& viewData) const = 0;
    // 19. Whether the screen reader is running.
    virtual bool isScreenReaderRunning() const = 0;
    // 20. Whether the node uses content under the prefix, so that it must evaluate again when
    //     that content changes.
    virtual bool shouldUpdate(const ViewData& viewData, std::string_view updatedPrefix) const = 0;
    // 21. The item identifiers of the bound collection; empty when nothing is bound.
    virtual std::vector<std::string> collectionItemIdentifiers(
        std::string_view bindingIdentifier, const ViewData& viewData) const = 0;
    // 22. `from` scoped to the configuration when it is a provider of this provider's kind;
    //     any other provider comes back unchanged.
    virtual std::shared_ptr<ContentProvider> contentProvider(
        const ContentProviderConfiguration& configuration, std::shared_ptr<ContentProvider> from) const = 0;
    // 23. The scope of this provider.
    virtual ContentProviderConfiguration contentConfiguration() const = 0;
    // 24. Whether the identifier names content inside a collection.
    virtual bool isCollectionBinding(std::string_view bindingIdentifier) const = 0;
    // 25. Publishes the bound value in each locale of the store (as "locale"/"value" records) as
    //     the collection of the environment value named by the key; nothing for an empty identifier.
    virtual void publishLocalizedValues(
        std::string_view bindingIdentifier, std::string_view key, const ViewData& viewData) const = 0;

protected:
    ContentProvider() = default;
    ContentProvider(const ContentProvider&) = default;
    ContentProvider& operator=(const ContentProvider&) = default;
};

// Identifiers of content inside a collection contain ".collection.".
bool isCollectionBindingIdentifier(std::string_view bindingIdentifier);

} // namespace vitrane::ui
