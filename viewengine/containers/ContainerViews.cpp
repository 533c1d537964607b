#include "viewengine/factory/StandardViews.h"

#include "viewengine/containers/ListView.h"
#include "viewengine/containers/LogicViews.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/containers/StackViews.h"
#include "viewengine/containers/ViewThatFitsView.h"
#include "viewengine/containers/VitraneScrollView.h"
#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerContainerViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    using A = const ViewArguments&;
    builders.set(FactoryView::vstackView,
        [](A a) { return makeView<VStackView>(a.data, a.contentProvider, a.cascadeAnimationController); });
    builders.set(FactoryView::hstackView,
        [](A a) { return makeView<HStackView>(a.data, a.contentProvider, a.cascadeAnimationController); });
    builders.set(FactoryView::zstackView, [](A a) { return makeView<ZStackView>(a.data, a.contentProvider); });
    builders.set(
        FactoryView::viewThatFitsView, [](A a) { return makeView<ViewThatFitsView>(a.data, a.contentProvider); });
    builders.set(FactoryView::spacerView, [](A a) { return makeView<SpacerView>(a.data, a.contentProvider); });
    builders.set(FactoryView::dividerView, [](A a) { return makeView<DividerView>(a.data, a.contentProvider); });
    registerLogicViews(builders);
    registerScrollAndTabViews(builders);
    registerListViews(builders);
}

} // namespace vitrane::ui
