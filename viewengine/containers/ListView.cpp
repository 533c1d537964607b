#include "viewengine/containers/ListView.h"

#include <cstdint>
#include <utility>

#include "platform/ui/controls/List.h"
#include "platform/ui/description/Containers.h"
#include "viewengine/containers/DisclosureGroupView.h"
#include "viewengine/containers/FormView.h"
#include "viewengine/containers/SectionView.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

std::vector<platform::ui::ListRow> childRows(const ViewData& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::optional<platform::ui::Color>& background)
{
    const auto count = static_cast<std::int64_t>(node.views().size());
    std::vector<platform::ui::ListRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t position = 0; position < count; ++position) {
        rows.push_back({platform::ui::ViewId(position), viewFactory(node.child(position), contentProvider),
            background ? std::optional<platform::ui::View>(platform::ui::View(*background)) : std::nullopt});
    }
    return rows;
}

platform::ui::View ListView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    auto rows = childRows(*data_, contentProvider_, resolvedNodeColor(*data_, *contentProvider_));
    // The reader only makes the list take all the space it is offered.
    auto list = platform::ui::GeometryReader([rows = std::move(rows)](const platform::ui::GeometryProxy&) {
        return platform::ui::View(platform::ui::List(rows));
    });
    return applyCommonViewBehaviour(list, data_, contentProvider_, settings);
}

void registerListViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    using A = const ViewArguments&;
    builders.set(FactoryView::listView, [](A a) { return makeView<ListView>(a.data, a.contentProvider); });
    builders.set(FactoryView::sectionView, [](A a) {
        return makeView<SectionView>(a.data, a.header, a.footer, a.sectionContent, a.contentProvider, a.geometry);
    });
    builders.set(FactoryView::formView, [](A a) { return makeView<FormView>(a.data, a.contentProvider); });
    builders.set(
        FactoryView::disclosureGroupView, [](A a) { return makeView<DisclosureGroupView>(a.data, a.contentProvider); });
}

} // namespace vitrane::ui
