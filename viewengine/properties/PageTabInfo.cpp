#include "viewengine/properties/PageTabInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t PageTabInfo::hashValue() const
{
    return hashOf(indicatorTintColor, pageControlBottomPadding, colorScheme, backgroundStyle);
}

const foundation::coding::RecordCoding<PageTabInfo>& PageTabInfo::coding()
{
    using namespace foundation::coding;
    using P = PageTabInfo;
    static const RecordCoding<P> table = RecordCoding<P>(lenient("indicatorTintColor", &P::indicatorTintColor),
        lenient("pageControlBottomPadding", &P::pageControlBottomPadding), lenient("colorScheme", &P::colorScheme),
        lenient("backgroundStyle", &P::backgroundStyle))
                                             .afterDecoding([](P& info, ObjectReader& reader) {
                                                 if (auto offset = reader.read<double>("pageControlOffset"))
                                                     info.pageControlBottomPadding = *offset;
                                             });
    return table;
}

} // namespace vitrane::ui
