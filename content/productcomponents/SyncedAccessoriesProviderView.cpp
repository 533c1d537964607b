#include "content/productcomponents/SyncedAccessoriesProviderView.h"

#include <optional>
#include <utility>

#include "content/contentdata/ContentData.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/package/Package.h"
#include "content/productcomponents/ScrollTargetModifiers.h"
#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/modifiers/VisibleModifier.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace pui = platform::ui;

static_assert(VariableCustomDataAccessor<SyncedAccessoriesProviderManager>);

namespace {

using AccessoriesSettings = SyncedAccessoriesProviderData;

pui::EdgeInsets accessoriesInsets(const ui::CodableEdgeInsets& inset)
{
    return {inset.top, inset.leading, inset.bottom, inset.trailing};
}

// Larger means strictly later among the twelve sizes; a current size outside them is larger than
// every threshold, a threshold outside them is never exceeded.
bool sizeExceeds(pui::ContentSizeCategory current, const std::optional<pui::ContentSizeCategory>& threshold)
{
    if (!threshold
        || ui::sizeCategoryRank(*threshold)
            > ui::sizeCategoryRank(pui::ContentSizeCategory::accessibilityExtraExtraExtraLarge))
        return false;
    return ui::sizeCategoryRank(current) > ui::sizeCategoryRank(*threshold);
}

} // namespace

pui::View SyncedAccessoriesProviderView::make(
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider)
{
    if (!viewData || !contentProvider)
        return pui::EmptyView();
    auto manager = SyncedAccessoriesProviderManager::shared(contentProvider, viewData);
    if (const auto factory = complexCustomProviderFactory(ComplexViewType::syncedAccessoriesProvider))
        registerCustomContentProvider(factory, contentProvider, viewData);
    return pui::makeView<SyncedAccessoriesProviderView>(std::move(manager), std::move(viewData));
}

SyncedAccessoriesProviderView::SyncedAccessoriesProviderView(
    std::shared_ptr<SyncedAccessoriesProviderManager> manager, std::shared_ptr<ui::ViewData> viewData)
    : manager_(std::move(manager))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

std::vector<std::string> SyncedAccessoriesProviderView::shownPartNumbers() const
{
    std::vector<std::string> shown;
    const auto& package = manager_->packageContentProvider()->package();
    const auto content = package ? package->currentContentData() : nullptr;
    if (!content)
        return shown;
    const auto& entries = content->entriesByID;
    for (const auto& mpn : manager_->syncedAccessoriesMPNs.get()) {
        if (mpn.empty())
            continue;
        // The index is ordered: the first key not below "MPN." is the one that could begin with it.
        const auto prefix = mpn + ".";
        const auto candidate = entries.lower_bound(prefix);
        if (candidate != entries.end() && candidate->first.starts_with(prefix))
            shown.push_back(mpn);
    }
    return shown;
}

pui::View SyncedAccessoriesProviderView::body(pui::BodyContext& context) const
{
    context.dependOn(*manager_);
    context.dependOn(*viewData_);
    const auto partNumbers = shownPartNumbers();
    if (partNumbers.empty())
        return pui::EmptyView();
    const auto& children = viewData_->views();
    auto header = !children.empty() && children.front() ? children.front() : std::make_shared<ui::ViewData>();
    const auto inset = resolvedValue(*manager_, &AccessoriesSettings::contentInset);
    auto headerView = ui::compositeView(std::move(header), manager_->packageContentProvider()->contentProvider())
                          .padding(accessoriesInsets(inset));
    return pui::VStack(pui::HorizontalAlignment::center, std::nullopt,
        {std::move(headerView), arrangement(partNumbers, context.environment<pui::SizeCategoryKey>())});
}

pui::View SyncedAccessoriesProviderView::arrangement(
    const std::vector<std::string>& partNumbers, pui::ContentSizeCategory sizeCategory) const
{
    const auto& provider = manager_->packageContentProvider();
    const auto face = provider->contentProvider();
    const auto& children = viewData_->views();
    auto itemNode = children.size() > 1 && children[1] ? children[1] : std::make_shared<ui::ViewData>();
    // One item per position, each through a new provider bound to its part number.
    const auto items = [&] {
        std::vector<std::pair<pui::ViewId, pui::View>> made;
        made.reserve(partNumbers.size());
        for (std::size_t position = 0; position < partNumbers.size(); ++position) {
            const auto itemProvider = PackageContentProvider::make(provider->package(), partNumbers[position],
                provider->productIdentifier(), provider->network(), provider->qrCodeUrl());
            made.emplace_back(pui::ViewId(static_cast<std::int64_t>(position)),
                ui::compositeView(itemNode, itemProvider->contentProvider()));
        }
        return pui::View(pui::ForEach(std::move(made)));
    };
    const auto node = [&](auto member) { return ui::resolvedValue(*viewData_, member, *face); };
    const auto setting = [&](auto member) { return resolvedValue(*manager_, member); };
    const auto inset = setting(&AccessoriesSettings::contentInset);
    const auto spacing = setting(&AccessoriesSettings::spacing);
    const auto isLazy = setting(&AccessoriesSettings::isLazy);

    const auto vertical = [&] {
        std::vector<pui::View> content;
        if (inset.top > 0)
            content.push_back(pui::Spacer(inset.top));
        content.push_back(items());
        if (inset.bottom > 0)
            content.push_back(pui::Spacer(inset.bottom));
        auto stack = ui::DynamicVStack(
            pui::HorizontalAlignment::leading, spacing, isLazy, [content = std::move(content)] { return content; });
        return ui::dynamicScrolling(stack, viewData_, pui::AxisSet::onlyVertical(), face)
            .padding(pui::EdgeSet::of(pui::Edge::leading), inset.leading)
            .padding(pui::EdgeSet::of(pui::Edge::trailing), inset.trailing);
    };
    const auto horizontal = [&] {
        std::vector<pui::View> content;
        if (inset.leading > 0)
            content.push_back(pui::Spacer(inset.leading));
        content.push_back(items());
        if (inset.trailing > 0)
            content.push_back(pui::Spacer(inset.trailing));
        auto stack = ui::DynamicHStack(pui::VerticalAlignment::center, spacing, isLazy,
            node(&ui::ViewData::layoutVerticallyForSizeCategoryLargerThan),
            [content = std::move(content)] { return content; });
        return ui::dynamicScrolling(stack, viewData_, pui::AxisSet::onlyHorizontal(), face)
            .padding(pui::EdgeSet::of(pui::Edge::top), inset.top)
            .padding(pui::EdgeSet::of(pui::Edge::bottom), inset.bottom);
    };

    switch (setting(&AccessoriesSettings::layout)) {
    case AccessoriesSettings::Layout::vertical:
        return vertical();
    case AccessoriesSettings::Layout::horizontal:
        return horizontal();
    case AccessoriesSettings::Layout::grid: {
        if (sizeExceeds(sizeCategory, node(&ui::ViewData::layoutVerticallyForSizeCategoryLargerThan)))
            return vertical();
        if (sizeExceeds(sizeCategory, node(&ui::ViewData::scrollForSizeCategoryLargerThan)))
            return horizontal();
        const std::vector<pui::GridItem> columns(syncedAccessoriesGridColumns(setting(&AccessoriesSettings::columns)),
            pui::GridItem::flexible(10).withSpacing(spacing));
        return pui::LazyVGrid(
            columns, {items()}, pui::HorizontalAlignment::center, setting(&AccessoriesSettings::rowSpacing), {})
            .padding(accessoriesInsets(inset));
    }
    case AccessoriesSettings::Layout::scroll: {
        const bool alongX
            = setting(&AccessoriesSettings::scrollLayout) == AccessoriesSettings::ScrollLayout::horizontal;
        pui::View stack;
        if (alongX)
            stack = isLazy ? pui::View(pui::LazyHStack(pui::VerticalAlignment::center, spacing, {}, {items()}))
                           : pui::View(pui::HStack(pui::VerticalAlignment::center, spacing, {items()}));
        else
            stack = isLazy ? pui::View(pui::LazyVStack(pui::HorizontalAlignment::leading, spacing, {}, {items()}))
                           : pui::View(pui::VStack(pui::HorizontalAlignment::leading, spacing, {items()}));
        stack = ScrollTargetLayoutModifier<PackageContentProvider>(viewData_, provider).body(stack);
        pui::View scroll
            = pui::ScrollView(stack, alongX ? pui::AxisSet::onlyHorizontal() : pui::AxisSet::onlyVertical(), true);
        scroll = pui::contentMargins(scroll, accessoriesInsets(inset), pui::ContentMarginPlacement::automatic);
        if (!node(&ui::ViewData::scrollClipsContent))
            scroll = pui::scrollClipDisabled(scroll, true);
        return ScrollTargetModifier<PackageContentProvider>(viewData_, provider).body(scroll);
    }
    }
    return pui::EmptyView();
}

} // namespace vitrane::core
