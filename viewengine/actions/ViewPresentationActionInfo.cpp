#include "viewengine/actions/ViewPresentationActionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t ViewPresentationActionInfo::hashValue() const
{
    return hashOf(isPresented);
}

const foundation::coding::RecordCoding<ViewPresentationActionInfo>& ViewPresentationActionInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ViewPresentationActionInfo> table(
        lenient("isPresented", &ViewPresentationActionInfo::isPresented));
    return table;
}

} // namespace vitrane::ui
