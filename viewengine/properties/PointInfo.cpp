#include "viewengine/properties/PointInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t PointInfo::hashValue() const
{
    return hashOf(x, y);
}

const foundation::coding::RecordCoding<PointInfo>& PointInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PointInfo> table(lenient("x", &PointInfo::x), lenient("y", &PointInfo::y));
    return table;
}

} // namespace vitrane::ui
