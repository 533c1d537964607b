#include "content/productcomponents/PersonalizedCompareView.h"

#include <any>
#include <cstddef>
#include <utility>
#include <vector>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;

namespace {

std::shared_ptr<ui::ViewData> childOrBlank(const ui::ViewData& node, std::size_t position)
{
    const auto& children = node.views();
    if (position < children.size() && children[position])
        return children[position];
    return std::make_shared<ui::ViewData>();
}

} // namespace

pui::View PersonalizedCompareView::make(
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider)
{
    if (!viewData)
        viewData = std::make_shared<ui::ViewData>();
    auto manager = PersonalizedCompareManager::shared(contentProvider->network(), contentProvider->package(), viewData);
    auto ready = childOrBlank(*viewData, 0);
    auto loading = childOrBlank(*viewData, 1);
    auto error = childOrBlank(*viewData, 2);
    return pui::makeView<PersonalizedCompareView>(std::move(manager), std::move(viewData), std::move(ready),
        std::move(loading), std::move(error), std::move(contentProvider));
}

PersonalizedCompareView::PersonalizedCompareView(std::shared_ptr<PersonalizedCompareManager> manager,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ViewData> readyViewData,
    std::shared_ptr<ui::ViewData> loadingViewData, std::shared_ptr<ui::ViewData> errorViewData,
    std::shared_ptr<PackageContentProvider> contentProvider)
    : manager_(std::move(manager))
    , viewData_(std::move(viewData))
    , readyViewData_(std::move(readyViewData))
    , loadingViewData_(std::move(loadingViewData))
    , errorViewData_(std::move(errorViewData))
    , contentProvider_(std::move(contentProvider))
{
}

PersonalizedCompareData PersonalizedCompareView::customData() const
{
    auto decoded = ui::decodedGeneralData<PersonalizedCompareData>(*manager_->viewData());
    return decoded ? std::move(*decoded) : PersonalizedCompareData::defaultValue();
}

const ui::ContentProvider& PersonalizedCompareView::contentProvider() const
{
    return *contentProvider_->contentProvider();
}

void PersonalizedCompareView::handleSelection(
    const std::optional<std::string>& identifier, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    if (!identifier || identifier->empty())
        return;
    const auto environment = EnvironmentContentProvider::provider(contentProvider_->package());
    const auto key = resolvedValue(*this, &PersonalizedCompareData::selectionProperty);
    environment->setCustomEntry(*identifier, {}, false, EnvironmentContentProvider::ContentType::content, key, true);
    const auto actions = resolvedValue(*this, &PersonalizedCompareData::onReceiveSelectionActions);
    if (settings)
        ui::performActions(actions, settings, contentProvider_->contentProvider());
    PersonalizedCompareManager::globallySelectedDeviceSubject().send(*identifier);
}

pui::View PersonalizedCompareView::body(pui::BodyContext& context) const
{
    context.dependOn(*manager_);
    context.dependOn(*viewData_);
    const auto settings = context.environment<ui::CompositeSettingsKey>();
    const auto face = contentProvider_->contentProvider();

    std::vector<pui::View> shown;
    switch (manager_->state.get()) {
    case LoadableViewState::ready:
        // Written at every rendering of the ready child: the provider offers the last link shown.
        contentProvider_->setQrCodeUrl(manager_->link.get().value_or(std::string()));
        shown.push_back(ui::compositeView(readyViewData_, face));
        break;
    case LoadableViewState::loading:
        shown.push_back(ui::compositeView(loadingViewData_, face));
        break;
    case LoadableViewState::error:
        shown.push_back(ui::compositeView(errorViewData_, face));
        break;
    }

    auto connect = [manager = manager_](pui::ValueSink sink) {
        auto cancellable
            = std::make_shared<platform::AnyCancellable>(manager->selectedDeviceIdentifier().publisher().sink(
                [sink](const std::optional<std::string>& identifier) { sink(std::any(identifier)); }));
        return pui::Subscription([cancellable] { cancellable->cancel(); });
    };
    // The view holds what it needs: a copy of it outlives the description it came from.
    const auto self = std::make_shared<PersonalizedCompareView>(
        manager_, viewData_, readyViewData_, loadingViewData_, errorViewData_, contentProvider_);
    return pui::VStack(pui::HorizontalAlignment::center, 0, std::move(shown))
        .onAppear([manager = manager_] { manager->requestCompareLink(); })
        .onDisappear([manager = manager_] { manager->reset(); })
        .onReceive("selectedDeviceIdentifier", std::move(connect), [self, settings](const std::any& value) {
            if (const auto* identifier = std::any_cast<std::optional<std::string>>(&value))
                self->handleSelection(*identifier, settings);
        });
}

} // namespace vitrane::core
