#include "viewengine/actions/PaddingProperty.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::ui {

std::size_t PaddingProperty::hashValue() const
{
    return hashOf(leading, trailing, top, bottom);
}

const foundation::coding::RecordCoding<PaddingProperty>& PaddingProperty::coding()
{
    using namespace foundation::coding;
    using P = PaddingProperty;
    static const RecordCoding<P> table(optional("leading", &P::leading), optional("trailing", &P::trailing),
        optional("top", &P::top), optional("bottom", &P::bottom));
    return table;
}

platform::ui::EdgeInsets edgeInsets(const PaddingInfo& padding, const PaddingProperty* override)
{
    if (padding.allAroundPadding > 0)
        return platform::ui::EdgeInsets::all(padding.allAroundPadding);
    const auto edge = [override](std::optional<double> PaddingProperty::*field, double own) {
        return override && (override->*field) ? *(override->*field) : own;
    };
    return {edge(&PaddingProperty::top, padding.top), edge(&PaddingProperty::leading, padding.leading),
        edge(&PaddingProperty::bottom, padding.bottom), edge(&PaddingProperty::trailing, padding.trailing)};
}

} // namespace vitrane::ui
