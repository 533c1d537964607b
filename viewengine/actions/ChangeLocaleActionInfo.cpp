#include "viewengine/actions/ChangeLocaleActionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t ChangeLocaleActionInfo::hashValue() const
{
    return hashOf(localeChangeStyle, propertyBinding);
}

const foundation::coding::RecordCoding<ChangeLocaleActionInfo>& ChangeLocaleActionInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ChangeLocaleActionInfo> table(
        lenient("localeChangeStyle", &ChangeLocaleActionInfo::localeChangeStyle),
        lenient("propertyBinding", &ChangeLocaleActionInfo::propertyBinding));
    return table;
}

} // namespace vitrane::ui
