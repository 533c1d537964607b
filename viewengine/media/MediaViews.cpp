#include "viewengine/factory/StandardViews.h"

#include "platform/ui/layout/SymbolCatalogue.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/media/VitraneVideoView.h"

namespace vitrane::ui {

void registerMediaViews(ViewBuilders& builders)
{
    // The plain video's placeholder and controls are catalogue symbols.
    platform::ui::installSymbolCatalogue();
    builders.set(FactoryView::videoView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<VitraneVideoView>(arguments.data, arguments.contentProvider, arguments.geometry);
    });
}

} // namespace vitrane::ui
