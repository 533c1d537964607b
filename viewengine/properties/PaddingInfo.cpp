#include "viewengine/properties/PaddingInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t PaddingInfo::hashValue() const
{
    return hashOf(allAroundPadding, top, bottom, leading, trailing);
}

const foundation::coding::RecordCoding<PaddingInfo>& PaddingInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PaddingInfo> table(lenient("allAroundPadding", &PaddingInfo::allAroundPadding),
        lenient("top", &PaddingInfo::top), lenient("bottom", &PaddingInfo::bottom),
        lenient("leading", &PaddingInfo::leading), lenient("trailing", &PaddingInfo::trailing));
    return table;
}

std::size_t CodableEdgeInsets::hashValue() const
{
    return hashOf(top, leading, bottom, trailing);
}

const foundation::coding::RecordCoding<CodableEdgeInsets>& CodableEdgeInsets::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<CodableEdgeInsets> table(required("top", &CodableEdgeInsets::top),
        required("leading", &CodableEdgeInsets::leading), required("bottom", &CodableEdgeInsets::bottom),
        required("trailing", &CodableEdgeInsets::trailing));
    return table;
}

} // namespace vitrane::ui
