#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"
#include "viewengine/web/VitraneWebView.h"

namespace vitrane::ui {

void registerWebViews(ViewBuilders& builders)
{
    builders.set(FactoryView::webView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<VitraneWebView>(arguments.data, arguments.contentProvider, arguments.geometry);
    });
}

} // namespace vitrane::ui
