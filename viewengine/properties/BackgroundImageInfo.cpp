#include "viewengine/properties/BackgroundImageInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(ContentMode mode)
{
    return mode == ContentMode::fit ? "Fit" : "Fill";
}

const BackgroundImageInfo& BackgroundImageInfo::defaultValue()
{
    static const BackgroundImageInfo value;
    return value;
}

std::size_t BackgroundImageInfo::hashValue() const
{
    Hasher hasher;
    hasher.add(imageBinding);
    hasher.add(isResizable);
    hasher.add(aspectRatioContentMode);
    hasher.add(ignoreAccessibilityInvertColor);
    return hasher.finish();
}

const foundation::coding::RecordCoding<BackgroundImageInfo>& BackgroundImageInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<BackgroundImageInfo> table(sparse("imageBinding", &BackgroundImageInfo::imageBinding),
        sparse("isResizable", &BackgroundImageInfo::isResizable),
        sparse("aspectRatioContentMode", &BackgroundImageInfo::aspectRatioContentMode),
        sparse("ignoreAccessibilityInvertColor", &BackgroundImageInfo::ignoreAccessibilityInvertColor));
    return table;
}

} // namespace vitrane::ui
