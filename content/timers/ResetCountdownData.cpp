#include "content/timers/ResetCountdownData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const ResetCountdownData& ResetCountdownData::defaultValue()
{
    static const ResetCountdownData value;
    return value;
}

std::size_t ResetCountdownData::hashValue() const
{
    return ui::hashOf(ringColor, font, variations);
}

const foundation::coding::RecordCoding<ResetCountdownData>& ResetCountdownData::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ResetCountdownData> table(lenient("ringColor", &ResetCountdownData::ringColor),
        lenient("font", &ResetCountdownData::font), lenient("variations", &ResetCountdownData::variations));
    return table;
}

} // namespace vitrane::core
