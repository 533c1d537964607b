#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"
#include "viewengine/tile/BentoView.h"

namespace vitrane::ui {

void registerTileViews(ViewBuilders& builders)
{
    // The view takes the page's store from its environment, like every other view.
    builders.set(FactoryView::bentoView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<BentoView>(arguments.data, arguments.contentProvider);
    });
}

} // namespace vitrane::ui
