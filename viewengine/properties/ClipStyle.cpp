#include "viewengine/properties/ClipStyle.h"

#include "foundation/coding/Coding.h"
#include "platform/ui/graphics/Shape.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const ClipStyle& ClipStyle::defaultValue()
{
    static const ClipStyle value;
    return value;
}

std::size_t ClipStyle::hashValue() const
{
    return hashOf(clippingShape, antialiased);
}

const foundation::coding::RecordCoding<ClipStyle>& ClipStyle::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ClipStyle> table(
        sparse("clippingShape", &ClipStyle::clippingShape), sparse("antialiased", &ClipStyle::antialiased));
    return table;
}

platform::ui::Shape anyShape(ClipStyle::ClipShape shape)
{
    using platform::ui::Shape;
    switch (shape) {
    case ClipStyle::ClipShape::rectangle:
        return Shape::rectangle();
    case ClipStyle::ClipShape::capsule:
        return Shape::capsule(platform::ui::RoundedCornerStyle::continuous);
    case ClipStyle::ClipShape::circle:
        return Shape::circle();
    case ClipStyle::ClipShape::ellipse:
        return Shape::ellipse();
    }
    return Shape::rectangle();
}

} // namespace vitrane::ui
