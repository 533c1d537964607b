#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerNavigationViews(ViewBuilders& /*builders*/)
{
}

} // namespace vitrane::ui
