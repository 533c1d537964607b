#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"
#include "viewengine/navigation/NavigationLinkView.h"
#include "viewengine/navigation/VitraneNavigationView.h"

namespace vitrane::ui {

void registerNavigationViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    using A = const ViewArguments&;
    builders.set(
        FactoryView::navigationView, [](A a) { return makeView<VitraneNavigationView>(a.data, a.contentProvider); });
    // The shared default destination is not taken: a link prepares its own as it is built.
    builders.set(FactoryView::navigationLinkView,
        [](A a) { return makeView<NavigationLinkView>(a.data, a.contentProvider, a.initialFlag); });
}

} // namespace vitrane::ui
