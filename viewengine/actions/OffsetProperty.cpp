#include "viewengine/actions/OffsetProperty.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t OffsetProperty::hashValue() const
{
    return hashOf(x, y);
}

// optional() fields: a value of the wrong type fails the record, as these records require.
const foundation::coding::RecordCoding<OffsetProperty>& OffsetProperty::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<OffsetProperty> table(
        optional("x", &OffsetProperty::x), optional("y", &OffsetProperty::y));
    return table;
}

} // namespace vitrane::ui
