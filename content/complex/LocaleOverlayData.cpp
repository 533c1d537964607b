#include "content/complex/LocaleOverlayData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const LocaleOverlayData& LocaleOverlayData::defaultValue()
{
    static const LocaleOverlayData value;
    return value;
}

std::size_t LocaleOverlayData::hashValue() const
{
    return ui::hashOf(font, backgroundColor, variations);
}

const foundation::coding::RecordCoding<LocaleOverlayData>& LocaleOverlayData::coding()
{
    using namespace foundation::coding;
    using L = LocaleOverlayData;
    static const RecordCoding<L> table(lenient("font", &L::font), lenient("backgroundColor", &L::backgroundColor),
        lenient("variations", &L::variations));
    return table;
}

} // namespace vitrane::core
