#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerContainerViews(ViewBuilders& /*builders*/)
{
}

} // namespace vitrane::ui
