#include <algorithm>
#include <map>

#include "content/contentdata/ContentData.h"
#include "content/model/CustomContentProvider.h"
#include "content/package/Package.h"
#include "content/package/PackageCloseHooks.h"
#include "content/package/PackageSettings.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/HeroProductRebinding.h"
#include "content/providers/PackageContentProvider.h"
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

// A countdown from the package's visible reset length (the default length for a package without
// timer settings), in the package's current locale.
platform::ui::View resetCountdownView(
    const std::shared_ptr<PackageContentProvider>& provider, const std::shared_ptr<ui::ViewData>& node)
{
    const auto& package = provider->package();
    std::int64_t length = VisibleResetTimer::defaultResetTimeInSeconds;
    if (package && package->settings() && package->settings()->timerSettings()
        && package->settings()->timerSettings()->visibleResetTimer())
        length = package->settings()->timerSettings()->visibleResetTimer()->resetTimeInSeconds();
    const auto locale = package ? package->currentLocale() : std::string();
    return ResetCountdownView::make(length, locale, node, provider->contentProvider());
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
    const auto* kind = ComplexViewCatalogue::standard().find(*node);
    if (!kind || !kind->view) {
        const auto root = viewData(node->viewKey());
        if (!root)
            return emptyView();
        return ui::compositeView(root, self->contentProvider());
    }
    return kind->view(self, node, settings, viewContext);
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
    const auto* found = ComplexViewCatalogue::standard().find(kind);
    return found ? found->customProvider : CustomContentProviderFactory{};
}

std::shared_ptr<CustomContentProvider> registerComplexProvider(ComplexViewType kind,
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& node)
{
    const auto factory = complexCustomProviderFactory(kind);
    if (!factory)
        return nullptr;
    return registerCustomContentProvider(factory, contentProvider, node);
}

std::shared_ptr<ui::ViewData> firstOrBlank(const std::vector<std::shared_ptr<ui::ViewData>>& nodes)
{
    if (!nodes.empty() && nodes.front())
        return nodes.front();
    return std::make_shared<ui::ViewData>();
}

// ---- the kinds the provider builds itself

void registerProviderViews(ComplexViewCatalogue& catalogue)
{
    catalogue.add(ComplexViewType::qr,
        {.view = [](const auto& provider, const auto& node, const auto& settings, const auto&) {
            return provider->qrCodeView(node, settings);
        }});
    catalogue.add(ComplexViewType::resetCountdown,
        {.view = [](const auto& provider, const auto& node, const auto&, const auto&) {
            return resetCountdownView(provider, node);
        }});
}

void registerProviderCloseHooks(PackageCloseHooks& hooks)
{
    // Last: the removal from the provider manager runs as a task of its own.
    hooks.add(1000, "content providers", &PackageContentProvider::cleanup);
}

} // namespace vitrane::core
