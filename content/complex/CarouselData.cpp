#include "content/complex/CarouselData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const CarouselData& CarouselData::defaultValue()
{
    static const CarouselData value = [] {
        CarouselData data;
        data.itemCornerRadius = 8;
        data.collectionEntryIdentifier = "";
        return data;
    }();
    return value;
}

std::size_t CarouselData::hashValue() const
{
    ui::Hasher hasher;
    hasher.add(pagesOnScreen);
    hasher.add(itemCornerRadius);
    hasher.add(topCollapsibleMargin);
    hasher.add(bottomCollapsibleMargin);
    hasher.add(topCollapsibleMarginLandscape);
    hasher.add(bottomCollapsibleMarginLandscape);
    hasher.add(fullscreenBackgroundColor);
    hasher.add(onExpandActions);
    hasher.add(onCollapseActions);
    hasher.add(collectionEntryIdentifier);
    // Bindings are equal by identifier alone, so only that is hashed.
    hasher.combine(bindingIdentifiers.size());
    for (const auto& binding : bindingIdentifiers)
        hasher.add(std::string_view(binding.identifier));
    hasher.combine(omitList.size());
    for (const auto& identifier : omitList)
        hasher.add(std::string_view(identifier));
    hasher.add(ignoreSafeAreaOnFullScreen);
    hasher.add(showsPageControl);
    hasher.add(peeksOnTheLeft);
    hasher.add(peekSize);
    hasher.add(spacing);
    hasher.add(fullScreenStyle);
    hasher.add(fullScreenAnimationDuration);
    hasher.add(userEvents);
    hasher.add(fullScreenAnimation);
    hasher.add(collapseActionBuffer);
    hasher.add(variations);
    return hasher.finish();
}

const foundation::coding::RecordCoding<CarouselData>& CarouselData::coding()
{
    using namespace foundation::coding;
    using C = CarouselData;
    static const RecordCoding<C> table(lenient("pagesOnScreen", &C::pagesOnScreen),
        lenient("itemCornerRadius", &C::itemCornerRadius), lenient("topCollapsibleMargin", &C::topCollapsibleMargin),
        lenient("bottomCollapsibleMargin", &C::bottomCollapsibleMargin),
        lenient("topCollapsibleMarginLandscape", &C::topCollapsibleMarginLandscape).writtenWhen([](const C& data) {
            return data.topCollapsibleMarginLandscape.has_value();
        }),
        lenient("bottomCollapsibleMarginLandscape", &C::bottomCollapsibleMarginLandscape)
            .writtenWhen([](const C& data) { return data.bottomCollapsibleMarginLandscape.has_value(); }),
        lenient("fullscreenBackgroundColor", &C::fullscreenBackgroundColor),
        lenient("onExpandActions", &C::onExpandActions), lenient("onCollapseActions", &C::onCollapseActions),
        lenient("collectionEntryIdentifier", &C::collectionEntryIdentifier).writtenWhen([](const C& data) {
            return data.collectionEntryIdentifier.has_value();
        }),
        lenient("bindingIdentifiers", &C::bindingIdentifiers), lenient("omitList", &C::omitList),
        lenient("ignoreSafeAreaOnFullScreen", &C::ignoreSafeAreaOnFullScreen).writtenWhen([](const C& data) {
            return data.ignoreSafeAreaOnFullScreen.has_value();
        }),
        lenient("showsPageControl", &C::showsPageControl), lenient("peeksOnTheLeft", &C::peeksOnTheLeft),
        lenient("peekSize", &C::peekSize), lenient("spacing", &C::spacing),
        lenient("fullScreenStyle", &C::fullScreenStyle),
        lenient("fullScreenAnimationDuration", &C::fullScreenAnimationDuration), lenient("userEvents", &C::userEvents),
        lenient("fullScreenAnimation", &C::fullScreenAnimation),
        lenient("collapseActionBuffer", &C::collapseActionBuffer), lenient("variations", &C::variations));
    return table;
}

} // namespace vitrane::core
