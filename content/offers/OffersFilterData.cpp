#include "content/offers/OffersFilterData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::core {

const OffersFilterData& OffersFilterData::defaultValue()
{
    static const OffersFilterData value;
    return value;
}

namespace {

std::optional<std::int64_t> rawOrNone(const std::optional<ui::ContentSizeCategory>& category)
{
    return category ? std::optional(ui::rawValue(*category)) : std::nullopt;
}

} // namespace

std::size_t OffersFilterData::hashValue() const
{
    ui::Hasher hasher;
    hasher.add(std::string_view(clearButtonImage));
    hasher.add(clearButtonColor);
    hasher.add(clearButtonOffset);
    hasher.add(clearButtonFont);
    hasher.add(clearButtonPadding);
    hasher.add(itemsRowPadding);
    hasher.add(itemsRowSpacing);
    hasher.add(rawOrNone(tradeInAccessibilityTreatment));
    hasher.add(rawOrNone(paymentTypeAccessibilityTreatment));
    hasher.add(rawOrNone(capacitiesAccessibilityTreatment));
    hasher.add(onAppearFromTopActions);
    hasher.add(onDisappearToTopActions);
    hasher.add(onPayInFullSelectedActions);
    hasher.add(onPayMonthlySelectedActions);
    hasher.add(onCapacitySelectionChangedActions);
    hasher.add(variations);
    return hasher.finish();
}

const foundation::coding::RecordCoding<OffersFilterData>& OffersFilterData::coding()
{
    using namespace foundation::coding;
    using F = OffersFilterData;
    static const RecordCoding<F> table(lenient("clearButtonImage", &F::clearButtonImage),
        lenient("clearButtonColor", &F::clearButtonColor), lenient("clearButtonOffset", &F::clearButtonOffset),
        lenient("clearButtonFont", &F::clearButtonFont), lenient("clearButtonPadding", &F::clearButtonPadding),
        lenient("itemsRowPadding", &F::itemsRowPadding), lenient("itemsRowSpacing", &F::itemsRowSpacing),
        lenient("tradeInAccessibilityTreatment", &F::tradeInAccessibilityTreatment).writtenWhen([](const F& data) {
            return data.tradeInAccessibilityTreatment.has_value();
        }),
        lenient("paymentTypeAccessibilityTreatment", &F::paymentTypeAccessibilityTreatment)
            .writtenWhen([](const F& data) { return data.paymentTypeAccessibilityTreatment.has_value(); }),
        lenient("capacitiesAccessibilityTreatment", &F::capacitiesAccessibilityTreatment)
            .writtenWhen([](const F& data) { return data.capacitiesAccessibilityTreatment.has_value(); }),
        lenient("onAppearFromTopActions", &F::onAppearFromTopActions),
        lenient("onDisappearToTopActions", &F::onDisappearToTopActions),
        lenient("onPayInFullSelectedActions", &F::onPayInFullSelectedActions),
        lenient("onPayMonthlySelectedActions", &F::onPayMonthlySelectedActions),
        lenient("onCapacitySelectionChangedActions", &F::onCapacitySelectionChangedActions),
        lenient("variations", &F::variations));
    return table;
}

} // namespace vitrane::core
