#include "viewengine/properties/ScaleInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const ScaleInfo& ScaleInfo::defaultValue()
{
    static const ScaleInfo value;
    return value;
}

std::size_t ScaleInfo::hashValue() const
{
    return hashOf(scale, anchor);
}

const foundation::coding::RecordCoding<ScaleInfo>& ScaleInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ScaleInfo> table(
        lenient("scale", &ScaleInfo::scale), sparse("anchor", &ScaleInfo::anchor));
    return table;
}

} // namespace vitrane::ui
