#include "viewengine/controls/PresentingControlViews.h"

#include "viewengine/controls/ButtonViewWithAlert.h"
#include "viewengine/controls/ButtonViewWithModal.h"
#include "viewengine/controls/ButtonViewWithPopover.h"
#include "viewengine/controls/MenuView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

std::shared_ptr<ViewData> firstNodeOrBlank(const std::vector<std::shared_ptr<ViewData>>& nodes)
{
    return nodes.empty() || !nodes.front() ? std::make_shared<ViewData>() : nodes.front();
}

void registerPresentingButtonViews(ViewBuilders& builders)
{
    builders.set(FactoryView::buttonViewWithPopover, [](const ViewArguments& arguments) {
        return buttonViewWithPopover(
            arguments.data, arguments.contentProvider, arguments.geometry, arguments.initialFlag);
    });
    builders.set(FactoryView::buttonViewWithModal, [](const ViewArguments& arguments) {
        return buttonViewWithModal(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::buttonViewWithAlert, [](const ViewArguments& arguments) {
        return buttonViewWithAlert(
            arguments.data, arguments.contentProvider, arguments.geometry, arguments.initialFlag);
    });
    builders.set(FactoryView::menuView,
        [](const ViewArguments& arguments) { return menuView(arguments.data, arguments.contentProvider); });
}

} // namespace vitrane::ui
