#include "viewengine/properties/MenuConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t MenuConfiguration::hashValue() const
{
    return hashOf(menuStyle, indicatorVisibility);
}

const foundation::coding::RecordCoding<MenuConfiguration>& MenuConfiguration::coding()
{
    using namespace foundation::coding;
    using M = MenuConfiguration;
    static const RecordCoding<M> table(
        lenient("menuStyle", &M::menuStyle), lenient("indicatorVisibility", &M::indicatorVisibility));
    return table;
}

} // namespace vitrane::ui
