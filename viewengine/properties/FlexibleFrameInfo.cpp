#include "viewengine/properties/FlexibleFrameInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t FlexibleFrameInfo::hashValue() const
{
    Hasher hasher;
    for (const double value : {minWidth, maxWidth, minHeight, maxHeight, idealWidth, idealHeight})
        hasher.add(value);
    return hasher.finish();
}

const foundation::coding::RecordCoding<FlexibleFrameInfo>& FlexibleFrameInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<FlexibleFrameInfo> table(lenient("minWidth", &FlexibleFrameInfo::minWidth),
        lenient("maxWidth", &FlexibleFrameInfo::maxWidth), lenient("minHeight", &FlexibleFrameInfo::minHeight),
        lenient("maxHeight", &FlexibleFrameInfo::maxHeight), lenient("idealWidth", &FlexibleFrameInfo::idealWidth),
        lenient("idealHeight", &FlexibleFrameInfo::idealHeight));
    return table;
}

} // namespace vitrane::ui
