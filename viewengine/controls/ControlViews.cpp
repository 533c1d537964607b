#include "viewengine/factory/StandardViews.h"

#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/ButtonViewWithAppIdentifier.h"
#include "viewengine/controls/LinkButtonView.h"
#include "viewengine/controls/PickerViews.h"
#include "viewengine/controls/PresentingControlViews.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerControlViews(ViewBuilders& builders)
{
    builders.set(FactoryView::buttonView, [](const ViewArguments& arguments) {
        return buttonView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::buttonViewWithAppIdentifier, [](const ViewArguments& arguments) {
        return buttonViewWithAppIdentifier(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::linkButtonView, [](const ViewArguments& arguments) {
        return linkButtonView(arguments.data, arguments.descriptionView, arguments.buttonView,
            arguments.contentProvider, arguments.geometry);
    });
    registerPresentingButtonViews(builders);
    registerPickerViews(builders);
    registerValueControlViews(builders);
}

} // namespace vitrane::ui
