#include "viewengine/factory/StandardViews.h"

#include "platform/ui/layout/SymbolCatalogue.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/graphics/ActivityIndicator.h"
#include "viewengine/graphics/ColorView.h"
#include "viewengine/graphics/ImageView.h"
#include "viewengine/graphics/RectangleView.h"
#include "viewengine/graphics/SystemImageView.h"

namespace vitrane::ui {

namespace {

template <typename GraphicView> ViewBuilders::Builder graphicViewBuilder()
{
    return [](const ViewArguments& arguments) {
        return platform::ui::makeView<GraphicView>(arguments.data, arguments.contentProvider, arguments.geometry);
    };
}

} // namespace

void registerGraphicViews(ViewBuilders& builders)
{
    // Every view of the engine that names a symbol draws from the catalogue.
    platform::ui::installSymbolCatalogue();
    builders.set(FactoryView::systemImageView, graphicViewBuilder<SystemImageView>());
    builders.set(FactoryView::imageView, graphicViewBuilder<ImageView>());
    builders.set(FactoryView::colorView, graphicViewBuilder<ColorView>());
    builders.set(FactoryView::rectangleView, graphicViewBuilder<RectangleView>());
    builders.set(FactoryView::activityIndicator, graphicViewBuilder<ActivityIndicator>());
}

} // namespace vitrane::ui
