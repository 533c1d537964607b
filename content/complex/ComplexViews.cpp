// The complex views of this folder, registered with the package's catalogues: the carousel, the
// text collection, the revealer, the collection picker, the locale overlay and toggle and the
// runtime-URL generator.

#include <map>

#include "content/complex/Carousel.h"
#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerData.h"
#include "content/complex/CollectionPickerManager.h"
#include "content/complex/CollectionPickerView.h"
#include "content/complex/LocaleOverlay.h"
#include "content/complex/LocaleOverlayData.h"
#include "content/complex/LocaleOverlayModel.h"
#include "content/complex/Revealer.h"
#include "content/complex/RuntimeURLGeneratorManager.h"
#include "content/complex/RuntimeURLGeneratorView.h"
#include "content/complex/TextCollection.h"
#include "content/complex/TextCollectionData.h"
#include "content/package/Package.h"
#include "content/package/PackageCloseHooks.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/HeroProductRebinding.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/ui/description/Primitives.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

namespace vitrane::core {

namespace {

using NodePointer = std::shared_ptr<ui::ViewData>;
using ProviderPointer = std::shared_ptr<PackageContentProvider>;

platform::ui::View revealerView(const ProviderPointer& provider, const NodePointer& node)
{
    // The page's settings come from the environment the revealer is drawn in.
    return platform::ui::makeView<Revealer>(
        false, false, nullptr, provider, firstOrBlank(node->buttonViews()), firstOrBlank(node->views()), node);
}

platform::ui::View carouselView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto decoded = ui::decodedGeneralData<CarouselData>(*node);
    if (!decoded)
        return provider->emptyView();
    auto settings = resolvedCarouselData(*provider, *decoded);
    // One provider per bound identifier, made with this build; a repeated identifier keeps the last.
    auto providers = std::make_shared<std::map<std::string, ProviderPointer>>();
    for (const auto& binding : settings.bindingIdentifiers)
        (*providers)[binding.identifier] = provider->itemProvider(binding.identifier);
    // The builder holds the building provider weakly: once the page lets it go, items show nothing
    // rather than content of a stale provider.
    Carousel::ItemBuilder items
        = [weak = std::weak_ptr<PackageContentProvider>(provider), providers](
              const NodePointer& item, const std::string& identifier) -> std::optional<platform::ui::View> {
        const auto building = weak.lock();
        if (!building)
            return std::nullopt;
        const auto found = providers->find(identifier);
        return building->carouselItemView(item, identifier, found == providers->end() ? nullptr : found->second);
    };
    // The page's settings come from the environment the carousel is drawn in.
    return platform::ui::makeView<Carousel>(nullptr, 0, false, false, false, nullptr, std::move(settings),
        provider->contentProvider(), firstOrBlank(node->views()), firstOrBlank(node->buttonViews()), nullptr, items,
        items);
}

platform::ui::View textCollectionView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto settings = ui::decodedGeneralData<TextCollectionData>(*node);
    if (!settings)
        return provider->emptyView();
    if (node->views().empty() || node->buttonViews().empty() || node->footerViews().empty())
        return provider->emptyView();
    TextCollectionReadMore readMore;
    readMore.titleBarViewData = node->views().front();
    readMore.readMoreData = node->buttonViews().front();
    readMore.showLessData = node->footerViews().front();
    readMore.wordCountCutoff = 1211;
    const std::weak_ptr<PackageContentProvider> weak = provider;
    // Asked at every drawing, so the items follow the content of the moment.
    TextCollection::Items items = [weak, settings = *settings, node = std::weak_ptr<ui::ViewData>(node)] {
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
        = [weak](const NodePointer& item, const std::string& identifier) -> platform::ui::View {
        const auto provider = weak.lock();
        if (!provider)
            return platform::ui::EmptyView();
        return provider->textCollectionItemView(item, identifier);
    };
    return platform::ui::makeView<TextCollection>(std::move(readMore), node, provider->contentProvider(),
        std::move(items), ui::CascadeAnimationController::make(node->cascadeAnimationInfo().delay),
        std::move(itemView));
}

platform::ui::View localeOverlayView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto settings = ui::decodedGeneralData<LocaleOverlayData>(*node);
    const auto& package = provider->package();
    if (!settings || !package)
        return provider->emptyView();
    return platform::ui::makeView<LocaleOverlay>(
        node, LocaleOverlayModel::make(package, node->dynamicTextKey()), *settings, provider);
}

platform::ui::View localeToggleView(const ProviderPointer& provider, const NodePointer& node)
{
    const auto& package = provider->package();
    if (!package || package->store().supportedLocales.size() <= 1)
        return provider->emptyView();
    return platform::ui::makeView<LocaleToggle>(node, firstOrBlank(node->views()), provider);
}

// The settings as a template writes them: every field, pretty-printed with sorted keys.
template <typename Record> std::string templateSettings(const Record& record)
{
    auto text = foundation::coding::encode(record, {.prettyPrinted = true, .sortedKeys = true});
    return text.isSuccess() ? text.value() : std::string();
}

struct CollectionPickerDescriptor {
    static std::shared_ptr<ui::ViewData> templateViewData()
    {
        auto node = complexTemplateNode(
            ComplexViewType::collectionPicker, templateSettings(CollectionPickerData::defaultValue()));
        // The normal, selected and disabled option templates.
        ui::ViewDataList states;
        for (int state = 0; state < 3; ++state)
            states.push_back(std::make_shared<ui::ViewData>(ui::ViewType::vstack));
        node->setViews(std::move(states));
        return node;
    }
    static std::string_view displayName() { return "Collection Picker"; }
    static std::string_view displayTitle() { return displayName(); }
};

} // namespace

void registerComplexViews(ComplexViewCatalogue& catalogue)
{
    catalogue.add(ComplexViewType::carousel, {.view = ComplexViewKind::of<&carouselView>()});
    catalogue.add(ComplexViewType::textCollection, {.view = ComplexViewKind::of<&textCollectionView>()});
    catalogue.add(ComplexViewType::revealer, {.view = ComplexViewKind::of<&revealerView>()});
    catalogue.add(ComplexViewType::collectionPicker,
        {.view =
                [](const ProviderPointer& provider, const NodePointer& node, const auto& settings,
                    const auto& viewContext) {
                    return CollectionPickerView::make(node, provider, viewContext, settings);
                },
            .descriptor = ComplexViewDescriptor::of<CollectionPickerDescriptor>()});
    catalogue.add(ComplexViewType::localeOverlay, {.view = ComplexViewKind::of<&localeOverlayView>()});
    catalogue.add(ComplexViewType::localeToggle, {.view = ComplexViewKind::of<&localeToggleView>()});
    // Its manager is made once from the first provider and kept: the generated links stay with it.
    catalogue.add(ComplexViewType::runtimeURLGenerator,
        {.view = [](const ProviderPointer& provider, const NodePointer& node, const auto&,
                     const auto&) { return RuntimeURLGeneratorView::make(node, provider); },
            .descriptor = ComplexViewDescriptor::of<RuntimeURLGeneratorView>()});
}

void registerComplexCloseHooks(PackageCloseHooks& hooks)
{
    hooks.add(100, "collection pickers", &CollectionPickerManager::removeManagers);
    hooks.add(700, "runtime-URL generators", &RuntimeURLGeneratorManager::removeManagers);
}

} // namespace vitrane::core
