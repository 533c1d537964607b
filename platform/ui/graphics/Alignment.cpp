#include "platform/ui/graphics/Alignment.h"

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

std::string toString(HorizontalAlignment alignment)
{
    switch (alignment) {
    case HorizontalAlignment::leading:
        return "leading";
    case HorizontalAlignment::center:
        return "center";
    case HorizontalAlignment::trailing:
        return "trailing";
    }
    return "center";
}

std::string toString(VerticalAlignment alignment)
{
    switch (alignment) {
    case VerticalAlignment::top:
        return "top";
    case VerticalAlignment::center:
        return "center";
    case VerticalAlignment::bottom:
        return "bottom";
    case VerticalAlignment::firstTextBaseline:
        return "firstTextBaseline";
    case VerticalAlignment::lastTextBaseline:
        return "lastTextBaseline";
    }
    return "center";
}

std::string Alignment::description() const
{
    using H = HorizontalAlignment;
    using V = VerticalAlignment;
    if (vertical == V::center) {
        return toString(horizontal);
    }
    if (vertical == V::top || vertical == V::bottom) {
        std::string v = toString(vertical);
        if (horizontal == H::center) {
            return v;
        }
        std::string h = toString(horizontal);
        h[0] = static_cast<char>(h[0] - 'a' + 'A');
        return v + h;
    }
    return std::string("(") + toString(horizontal) + ", " + toString(vertical) + ")";
}

std::string UnitPoint::description() const
{
    struct Named {
        UnitPoint point;
        const char* name;
    };
    static constexpr Named names[] = {{zero(), "topLeading"}, {center(), "center"}, {leading(), "leading"},
        {trailing(), "trailing"}, {top(), "top"}, {bottom(), "bottom"}, {topTrailing(), "topTrailing"},
        {bottomLeading(), "bottomLeading"}, {bottomTrailing(), "bottomTrailing"}};
    for (const auto& n : names) {
        if (n.point == *this) {
            return n.name;
        }
    }
    return std::string("(") + formatNumber(x) + ", " + formatNumber(y) + ")";
}

} // namespace platform::ui
