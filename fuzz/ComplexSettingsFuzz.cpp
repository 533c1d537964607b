// The settings of complex nodes (carousel, collection picker, locale overlay, offers provider and
// filter, runtime-URL generator, text collection, current product, personalised compare,
// self-checkout, plural view, synced accessories, trade-in picker) and the link generator's answer
// read from arbitrary general data: whatever reads writes and reads back equal (and hashes alike),
// also in the pretty-printed, key-sorted form that edits write into a node.
#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerData.h"
#include "content/complex/LocaleOverlayData.h"
#include "content/complex/RuntimeURLGeneratorData.h"
#include "content/complex/TextCollectionData.h"
#include "content/offers/OfferProviderData.h"
#include "content/offers/OffersFilterData.h"
#include "content/offers/TradeInPickerViewData.h"
#include "content/productcomponents/CurrentProductProviderData.h"
#include "content/productcomponents/PersonalizedCompareData.h"
#include "content/productcomponents/PluralViewData.h"
#include "content/productcomponents/SelfCheckoutData.h"
#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "fuzz/FuzzSupport.h"

namespace {

template <typename Record> void checkSettings(std::string_view text)
{
    using namespace foundation::coding;
    const auto read = fuzz::checkRoundTrip<Record>(text);
    if (!read)
        return;
    const auto edited = encode(*read, {.prettyPrinted = true, .sortedKeys = true});
    if (edited.isFailure())
        return; // only the nesting limit stops a decoded value from writing (checked above)
    const auto back = decode<Record>(edited.value());
    fuzz::check(back.isSuccess() && back.value() == *read, "the edited form reads back equal");
    fuzz::check(back.value().hashValue() == read->hashValue(), "equal settings hash alike");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    checkSettings<vitrane::core::CarouselData>(text);
    checkSettings<vitrane::core::CollectionPickerData>(text);
    checkSettings<vitrane::core::LocaleOverlayData>(text);
    checkSettings<vitrane::core::OfferProviderData>(text);
    checkSettings<vitrane::core::RuntimeURLGeneratorData>(text);
    checkSettings<vitrane::core::TextCollectionData>(text);
    // The back end's answer to a link request, read strictly.
    fuzz::checkRoundTrip<vitrane::core::RuntimeURLGeneratorResponse>(text);
    checkSettings<vitrane::core::CurrentProductProviderData>(text);
    checkSettings<vitrane::core::PersonalizedCompareData>(text);
    checkSettings<vitrane::core::SelfCheckoutData>(text);
    checkSettings<vitrane::core::PluralViewData>(text);
    checkSettings<vitrane::core::SyncedAccessoriesProviderData>(text);
    checkSettings<vitrane::core::TradeInPickerViewData>(text);
    checkSettings<vitrane::core::OffersFilterData>(text);
    return 0;
}
