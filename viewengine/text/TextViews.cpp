#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"

namespace vitrane::ui {

void registerTextViews(ViewBuilders& /*builders*/)
{
}

} // namespace vitrane::ui
