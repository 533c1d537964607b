#include <algorithm>
#include <map>

#include "content/complex/Carousel.h"
#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerView.h"
#include "content/complex/LocaleOverlay.h"
#include "content/complex/LocaleOverlayData.h"
#include "content/complex/LocaleOverlayModel.h"
#include "content/complex/Revealer.h"
#include "content/complex/RuntimeURLGeneratorView.h"
#include "content/complex/TextCollection.h"
#include "content/complex/TextCollectionData.h"
#include "content/contentdata/ContentData.h"
#include "content/offers/OfferProviderManager.h"
#include "content/offers/OffersContentProvider.h"
#include "content/offers/OffersDisplayView.h"
#include "content/offers/OffersFilterView.h"
#include "content/offers/OffersProviderView.h"
#include "content/offers/TradeInPickerView.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductContentProvider.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/CurrentProductProviderView.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareView.h"
#include "content/productcomponents/PluralView.h"
#include "content/productcomponents/PluralViewData.h"
#include "content/productcomponents/SelfCheckoutData.h"
#include "content/productcomponents/SelfCheckoutManager.h"
#include "content/productcomponents/SelfCheckoutView.h"
#include "content/productcomponents/SyncedAccessoriesContentProvider.h"
#include "content/productcomponents/SyncedAccessoriesProviderView.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProvider.h"
#include "content/providers/HeroProductRebinding.h"
#include "content/providers/PackageContentProvider.h"
#include "content/providers/PersonalizedCompareContentProvider.h"
#include "content/timers/ResetCountdownView.h"
#include "content/timers/TimerSettings.h"
#include "content/timers/VisibleResetTimer.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/graphics/QRCodeView.h"
#include "viewengine/modifiers/AccessibilityModifiers.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

namespace vitrane::core {

namespace {

using NodePointer = std::shared_ptr<ui::ViewData>;

// The first node of a list, else a new blank node.
NodePointer firstOrBlank(const ui::ViewDataList& nodes)
{
    if (!nodes.empty() && nodes.front())
        return nodes.front();
    return std::make_shared<ui::ViewData>();
}

// Each evaluation makes and registers a fresh provider of the kind under the same key; the
// package then hands the key to the node's descendants on the main queue.
std::shared_ptr<CustomContentProvider> registerKindProvider(
    ComplexViewType kind, const std::shared_ptr<PackageContentProvider>& contentProvider, const NodePointer& node)
{
    const auto factory = complexCustomProviderFactory(kind);
    if (!factory)
        return nullptr;
    return registerCustomContentProvider(factory, contentProvider, node);
}

} // namespace

platform::ui::View PackageContentProvider::customView(const std::shared_ptr<ui::ViewData>& node,
    const std::shared_ptr<ui::CompositeSettings>& settings,
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext) const
{
    if (!node)
        return emptyView();
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    // Only a node of the custom kind names a complex kind; any other node the engine asks about
    // shows what its view key refers to.
    const auto kind = complexViewType(*node);
    if (!kind) {
        const auto root = viewData(node->viewKey());
        if (!root)
            return emptyView();
        return ui::compositeView(root, self->contentProvider());
    }

    switch (*kind) {
    case ComplexViewType::textCollection:
        return textCollectionView(node);
    case ComplexViewType::revealer:
        return revealerView(node);
    case ComplexViewType::qr:
        return qrCodeView(node, settings);
    case ComplexViewType::selfCheckout:
        return selfCheckoutView(node);
    case ComplexViewType::personalizedCompare:
        return personalizedCompareView(node);
    case ComplexViewType::resetCountdown:
        return resetCountdownView(node);

    case ComplexViewType::carousel:
        return carouselView(node);
    case ComplexViewType::collectionPicker:
        return CollectionPickerView::make(node, self, viewContext, settings);
    case ComplexViewType::pluralView:
        return pluralView(node);
    case ComplexViewType::localeOverlay: {
        const auto settings = ui::decodedGeneralData<LocaleOverlayData>(*node);
        if (!settings || !package_)
            return emptyView();
        return platform::ui::makeView<LocaleOverlay>(
            node, LocaleOverlayModel::make(package_, node->dynamicTextKey()), *settings, self);
    }
    case ComplexViewType::localeToggle:
        if (!package_ || package_->store().supportedLocales.size() <= 1)
            return emptyView();
        return platform::ui::makeView<LocaleToggle>(node, firstOrBlank(node->views()), self);
    // One offers manager per package, shared by every offer component.
    case ComplexViewType::offersProvider: {
        auto manager = OfferProviderManager::shared(self);
        registerKindProvider(*kind, self, node);
        return platform::ui::makeView<OffersProviderView>(std::move(manager), node, firstOrBlank(node->views()), self);
    }
    case ComplexViewType::offersFilter:
        return platform::ui::makeView<OffersFilterView>(OfferProviderManager::shared(self), node, self);
    case ComplexViewType::offersDisplay:
        return platform::ui::makeView<OffersDisplayView>(node, self);
    case ComplexViewType::tradeInPicker:
        return TradeInPickerView::make(node, self);
    case ComplexViewType::currentProductProvider: {
        auto manager = CurrentProductProviderManager::shared(self, node);
        registerKindProvider(*kind, self, node);
        return platform::ui::makeView<CurrentProductProviderView>(std::move(manager), node, self);
    }
    case ComplexViewType::syncedAccessoriesProvider:
        return SyncedAccessoriesProviderView::make(node, self);
    case ComplexViewType::runtimeURLGenerator:
        // Its manager is made once from the first provider and kept: the generated links stay with it.
        return RuntimeURLGeneratorView::make(node, self);
    }
    return emptyView();
}

platform::ui::View PackageContentProvider::qrCodeView(
    const std::shared_ptr<ui::ViewData>& node, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    if (!node)
        return emptyView();
    const auto& face = this->face();
    const auto binding = ui::resolvedValue(
        *node, [](const ui::ViewData& data) { return data.dataBindingIdentifier(); }, face);
    auto text = this->text(binding, *node, {});
    if (text.empty() && qrCodeUrl_ && !qrCodeUrl_->empty())
        text = *qrCodeUrl_;

    std::optional<double> frameSize;
    const auto* state = node->property().get();
    const auto width = ui::effectiveFrameWidth(*node, state);
    const auto height = ui::effectiveFrameHeight(*node, state);
    if (width && height) {
        const auto smaller = std::min(*width, *height);
        if (smaller >= 0)
            frameSize = smaller;
    }

    const auto& info = node->qrCodeInfo();
    const auto style
        = info.style == ui::QRCodeInfo::PatternStyle::dot ? ui::QRPatternStyle::dot : ui::QRPatternStyle::square;
    ui::QRCorrectionLevel level = ui::QRCorrectionLevel::high;
    switch (info.correctionLevel) {
    case ui::QRCodeInfo::CorrectionLevel::low:
        level = ui::QRCorrectionLevel::low;
        break;
    case ui::QRCodeInfo::CorrectionLevel::medium:
        level = ui::QRCorrectionLevel::medium;
        break;
    case ui::QRCodeInfo::CorrectionLevel::quartile:
        level = ui::QRCorrectionLevel::quartile;
        break;
    case ui::QRCodeInfo::CorrectionLevel::high:
        level = ui::QRCorrectionLevel::high;
        break;
    }
    ui::QRCodeModel model(text, level, style, info.dotColor.color(face), info.borderColor.color(face), info.embedSymbol,
        info.symbolName, info.logoColor.color(face), info.backgroundColor.color(face), info.symbolStrokeRadius,
        info.symbolScale, info.borderWidth, info.borderCornerRadius, info.padding, frameSize);
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    return ui::accessibilityModifier(
        platform::ui::makeView<ui::QRCodeView>(std::move(model)), settings, node, self->contentProvider());
}

platform::ui::View PackageContentProvider::resetCountdownView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    // A package without timer settings counts from the default length.
    std::int64_t length = VisibleResetTimer::defaultResetTimeInSeconds;
    if (package_ && package_->settings() && package_->settings()->timerSettings()
        && package_->settings()->timerSettings()->visibleResetTimer())
        length = package_->settings()->timerSettings()->visibleResetTimer()->resetTimeInSeconds();
    const auto locale = package_ ? package_->currentLocale() : std::string();
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    return ResetCountdownView::make(length, locale, node, self->contentProvider());
}

platform::ui::View PackageContentProvider::revealerView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    // The page's settings come from the environment the revealer is drawn in.
    return platform::ui::makeView<Revealer>(false, false, nullptr,
        std::const_pointer_cast<PackageContentProvider>(shared_from_this()), firstOrBlank(node->buttonViews()),
        firstOrBlank(node->views()), node);
}

platform::ui::View PackageContentProvider::carouselView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    const auto decoded = ui::decodedGeneralData<CarouselData>(*node);
    if (!decoded)
        return emptyView();
    auto settings = resolvedCarouselData(*this, *decoded);
    // One provider per bound identifier, made with this build; a repeated identifier keeps the last.
    auto providers = std::make_shared<std::map<std::string, std::shared_ptr<PackageContentProvider>>>();
    for (const auto& binding : settings.bindingIdentifiers)
        (*providers)[binding.identifier] = itemProvider(binding.identifier);
    // The builder holds the building provider weakly: once the page lets it go, items show nothing
    // rather than content of a stale provider.
    Carousel::ItemBuilder items = [weak = weak_from_this(), providers](const NodePointer& item,
                                      const std::string& identifier) -> std::optional<platform::ui::View> {
        const auto provider = weak.lock();
        if (!provider)
            return std::nullopt;
        const auto found = providers->find(identifier);
        return provider->carouselItemView(item, identifier, found == providers->end() ? nullptr : found->second);
    };
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    // The page's settings come from the environment the carousel is drawn in.
    return platform::ui::makeView<Carousel>(nullptr, 0, false, false, false, nullptr, std::move(settings),
        self->contentProvider(), firstOrBlank(node->views()), firstOrBlank(node->buttonViews()), nullptr, items, items);
}

platform::ui::View PackageContentProvider::textCollectionView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    const auto settings = ui::decodedGeneralData<TextCollectionData>(*node);
    if (!settings)
        return emptyView();
    if (node->views().empty() || node->buttonViews().empty() || node->footerViews().empty())
        return emptyView();
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    TextCollectionReadMore readMore;
    readMore.titleBarViewData = node->views().front();
    readMore.readMoreData = node->buttonViews().front();
    readMore.showLessData = node->footerViews().front();
    readMore.wordCountCutoff = 1211;
    // Asked at every drawing, so the items follow the content of the moment.
    TextCollection::Items items
        = [weak = weak_from_this(), settings = *settings, node = std::weak_ptr<ui::ViewData>(node)] {
              std::vector<BindingIdentifier> identifiers;
              const auto provider = weak.lock();
              const auto viewData = node.lock();
              if (!provider || !viewData)
                  return identifiers;
              // The data identifier after the settings' variations, as the view reads it.
              const auto dataIdentifier
                  = ui::resolvedValue(settings, &TextCollectionData::dataIdentifier, *provider->contentProvider());
              for (auto& [title, identifier] : provider->textCollectionItems(dataIdentifier, *viewData))
                  identifiers.push_back({std::move(title), std::move(identifier)});
              return identifiers;
          };
    // Held weakly: the view keeps the provider; its items must not keep it beyond the page.
    TextCollection::ItemView itemView
        = [weak = weak_from_this()](const NodePointer& item, const std::string& identifier) -> platform::ui::View {
        const auto provider = weak.lock();
        if (!provider)
            return platform::ui::EmptyView();
        return provider->textCollectionItemView(item, identifier);
    };
    return platform::ui::makeView<TextCollection>(std::move(readMore), node, self->contentProvider(), std::move(items),
        ui::CascadeAnimationController::make(node->cascadeAnimationInfo().delay), std::move(itemView));
}

platform::ui::View PackageContentProvider::selfCheckoutView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    const auto settings = ui::decodedGeneralData<SelfCheckoutData>(*node);
    if (!settings)
        return emptyView();
    // The view needs its available, unavailable and loading nodes; without all three it has
    // nothing it could show.
    const auto& children = node->views();
    if (children.size() < 3 || !children[0] || !children[1] || !children[2])
        return emptyView();
    auto partNumbers = selfCheckoutPartNumbers(settings->collectionEntryIdentifier);
    auto factory = [partNumbers = std::move(partNumbers), package = package_, network = network_] {
        return std::make_shared<SelfCheckoutManager>(partNumbers, package, network);
    };
    return platform::ui::makeView<SelfCheckoutView>(node, children[0], children[1], children[2],
        std::const_pointer_cast<PackageContentProvider>(shared_from_this()), std::move(factory));
}

platform::ui::View PackageContentProvider::pluralView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    const auto settings = ui::decodedGeneralData<PluralViewData>(*node);
    if (!settings)
        return emptyView();
    return platform::ui::makeView<PluralView>(
        node, std::const_pointer_cast<PackageContentProvider>(shared_from_this()), isPlural(*this, *settings));
}

platform::ui::View PackageContentProvider::personalizedCompareView(const std::shared_ptr<ui::ViewData>& node) const
{
    if (!node)
        return emptyView();
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    const auto manager = PersonalizedCompareManager::shared(network_, package_, node);
    // Registered under the key of the manager's node; the children then consult it alone.
    if (registerKindProvider(ComplexViewType::personalizedCompare, self, node)) {
        const auto key = manager->viewData()->statePropertyKey();
        for (const auto& child : node->views()) {
            if (child)
                child->setCustomContentProviders({key});
        }
    }
    return PersonalizedCompareView::make(node, self);
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::itemProvider(const std::string& identifier) const
{
    return make(package_, identifier, productIdentifier_, network_, qrCodeUrl_);
}

platform::ui::View PackageContentProvider::carouselItemView(const std::shared_ptr<ui::ViewData>& node,
    const std::string& identifier, const std::shared_ptr<PackageContentProvider>& provider) const
{
    const auto itemProvider = provider ? provider : this->itemProvider(identifier);
    return ui::compositeView(node, itemProvider->contentProvider());
}

platform::ui::View PackageContentProvider::textCollectionItemView(
    const std::shared_ptr<ui::ViewData>& node, const std::string& identifier) const
{
    if (textCollectionBuilder_)
        return textCollectionBuilder_(node, identifier);
    return ui::compositeView(node, itemProvider(identifier)->contentProvider());
}

HeroProductRebinding PackageContentProvider::heroProductRebinding(std::string_view collectionEntryIdentifier) const
{
    HeroProductRebinding result;
    // The current locale's content is fetched afresh for every lookup.
    const auto entries
        = [this]() -> std::shared_ptr<ContentData> { return package_ ? package_->currentContentData() : nullptr; };
    const auto content = entries();
    if (!content || content->entriesByID.empty())
        return result;
    const auto found = content->entriesByID.find(collectionEntryIdentifier);
    if (found == content->entriesByID.end())
        return result;
    std::vector<ContentDataEntry> bound;
    for (const auto& item : found->second.collection.value_or(std::vector<ContentDataEntry>{})) {
        if (item.collectionItemBinding)
            bound.push_back(item);
    }
    if (bound.empty()) {
        result.outcome = HeroProductRebinding::Outcome::noBoundItems;
        return result;
    }
    result.outcome = HeroProductRebinding::Outcome::rebound;
    for (const auto& product : package_->heroProducts()) {
        for (const auto& item : bound) {
            const auto current = entries();
            if (!current)
                continue;
            const auto looked = current->entriesByID.find(*item.collectionItemBinding);
            if (looked == current->entriesByID.end() || looked->second.value != product.manufacturerPartNumber)
                continue;
            result.bindings.push_back({item.value.value_or("Unknown"), item.identifier});
            break;
        }
    }
    return result;
}

// ---- the custom-provider makers

CustomContentProviderFactory complexCustomProviderFactory(ComplexViewType kind)
{
    switch (kind) {
    case ComplexViewType::offersProvider:
        return &OffersContentProvider::provider;
    case ComplexViewType::currentProductProvider:
        return &CurrentProductContentProvider::provider;
    case ComplexViewType::syncedAccessoriesProvider:
        return &SyncedAccessoriesContentProvider::provider;
    case ComplexViewType::personalizedCompare:
        return &PersonalizedCompareContentProvider::provider;
    default:
        return {};
    }
}

} // namespace vitrane::core
