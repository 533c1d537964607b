#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

const ViewData& ViewData::defaultNode()
{
    static const ViewData node;
    return node;
}

} // namespace vitrane::ui
