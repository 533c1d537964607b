#include "viewengine/factory/StandardViews.h"

#include "viewengine/containers/VitraneScrollView.h"
#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerContainerViews(ViewBuilders& builders)
{
    registerScrollAndTabViews(builders);
}

} // namespace vitrane::ui
