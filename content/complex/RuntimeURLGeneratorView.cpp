#include "content/complex/RuntimeURLGeneratorView.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/complex/RuntimeURLGeneratorManager.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;

static_assert(VariableCustomDataAccessor<RuntimeURLGeneratorView>);
static_assert(ComplexViewTypeProtocol<RuntimeURLGeneratorView>);

pui::View RuntimeURLGeneratorView::make(
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider)
{
    if (!viewData || !contentProvider)
        return pui::EmptyView();
    auto manager = RuntimeURLGeneratorManager::shared(
        contentProvider->package(), contentProvider->network(), viewData, contentProvider);
    return pui::makeView<RuntimeURLGeneratorView>(std::move(contentProvider), std::move(manager), std::move(viewData));
}

RuntimeURLGeneratorView::RuntimeURLGeneratorView(std::shared_ptr<PackageContentProvider> contentProvider,
    std::shared_ptr<RuntimeURLGeneratorManager> manager, std::shared_ptr<ui::ViewData> viewData)
    : contentProvider_(std::move(contentProvider))
    , manager_(std::move(manager))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

RuntimeURLGeneratorData RuntimeURLGeneratorView::customData() const
{
    auto decoded = ui::decodedGeneralData<RuntimeURLGeneratorData>(*manager_->viewData());
    return decoded ? std::move(*decoded) : RuntimeURLGeneratorData::defaultValue();
}

const ui::ContentProvider& RuntimeURLGeneratorView::contentProvider() const
{
    return *contentProvider_->contentProvider();
}

std::shared_ptr<ui::ViewData> RuntimeURLGeneratorView::templateViewData()
{
    using namespace foundation::coding;
    const auto settings = encode(RuntimeURLGeneratorData::defaultValue(),
        {.dates = DateStrategy::iso8601, .prettyPrinted = true, .sortedKeys = true});
    auto node = complexTemplateNode(
        ComplexViewType::runtimeURLGenerator, settings.isSuccess() ? std::string_view(settings.value()) : "");
    // The ready, loading and error children, in that order.
    ui::ViewDataList children;
    for (int child = 0; child < 3; ++child)
        children.push_back(std::make_shared<ui::ViewData>(ui::ViewType::vstack));
    node->setViews(std::move(children));
    return node;
}

pui::View RuntimeURLGeneratorView::body(pui::BodyContext& context) const
{
    context.dependOn(*manager_);
    context.dependOn(*viewData_);
    const auto settings = context.environment<ui::CompositeSettingsKey>();

    const auto& children = viewData_->views();
    const auto child = [&](std::size_t position) {
        return position < children.size() && children[position] ? children[position] : std::make_shared<ui::ViewData>();
    };
    std::shared_ptr<ui::ViewData> shown;
    switch (manager_->state.get()) {
    case LoadableViewState::ready:
        // Before the child is drawn, so that its QR codes show this link.
        contentProvider_->setQrCodeUrl(manager_->link->value_or(""));
        shown = child(0);
        break;
    case LoadableViewState::loading:
        shown = child(1);
        break;
    case LoadableViewState::error:
        shown = child(2);
        break;
    }
    return pui::VStack(
        pui::HorizontalAlignment::center, 0, {ui::compositeView(shown, contentProvider_->contentProvider())})
        .onAppear([manager = manager_, settings] { manager->generateLink(settings); })
        .onDisappear([manager = manager_] {
            manager->state = LoadableViewState::loading;
            manager->link = std::nullopt;
        });
}

} // namespace vitrane::core
