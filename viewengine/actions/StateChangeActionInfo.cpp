#include "viewengine/actions/StateChangeActionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

bool StateChangeActionInfo::applied(bool current) const
{
    switch (stateChangeType) {
    case StateChangeType::turnOn:
        return true;
    case StateChangeType::turnOff:
        return false;
    case StateChangeType::toggle:
        return !current;
    }
    return current;
}

std::size_t StateChangeActionInfo::hashValue() const
{
    return hashOf(stateChangeType);
}

const foundation::coding::RecordCoding<StateChangeActionInfo>& StateChangeActionInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<StateChangeActionInfo> table(
        lenient("stateChangeType", &StateChangeActionInfo::stateChangeType));
    return table;
}

} // namespace vitrane::ui
