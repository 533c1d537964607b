#include "viewengine/containers/LogicViews.h"

#include "viewengine/containers/ConditionalView.h"
#include "viewengine/containers/ContextView.h"
#include "viewengine/containers/CustomView.h"
#include "viewengine/containers/LocaleValueResolverView.h"
#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerLogicViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    using A = const ViewArguments&;
    builders.set(
        FactoryView::conditionalView, [](A a) { return makeView<ConditionalView>(a.data, a.contentProvider); });
    builders.set(FactoryView::contextView, [](A a) { return makeView<ContextView>(a.data, a.contentProvider); });
    builders.set(FactoryView::customView, [](A a) { return makeView<CustomView>(a.data, a.contentProvider); });
    builders.set(FactoryView::customPageView, [](A a) { return makeView<CustomPageView>(a.data, a.contentProvider); });
    builders.set(FactoryView::localeValueResolverView,
        [](A a) { return makeView<LocaleValueResolverView>(a.data, a.contentProvider); });
}

} // namespace vitrane::ui
