#include "viewengine/properties/ShadowInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t ShadowInfo::hashValue() const
{
    return hashOf(color, radius, offset);
}

const foundation::coding::RecordCoding<ShadowInfo>& ShadowInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ShadowInfo> table(lenient("color", &ShadowInfo::color),
        lenient("radius", &ShadowInfo::radius), lenient("offset", &ShadowInfo::offset));
    return table;
}

} // namespace vitrane::ui
