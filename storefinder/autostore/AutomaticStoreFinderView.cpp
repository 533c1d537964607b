#include "storefinder/autostore/AutomaticStoreFinderView.h"

#include "foundation/network/URL.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "storefinder/autostore/AsyncImage.h"
#include "storefinder/autostore/ContentUnavailableView.h"
#include "storefinder/autostore/StoreFinderData.h"
#include "storefinder/autostore/StoreFinderSymbols.h"
#include "storefinder/autostore/StoreImage.h"
#include "storefinder/core/LocalizedStrings.h"

namespace vendrel::autostore {

using namespace platform::ui;

namespace {

// The view's finder data, made on first show.
struct StoreDataHolder {
    std::shared_ptr<StoreFinderData> data;
};

} // namespace

AutomaticStoreFinderView::AutomaticStoreFinderView(std::shared_ptr<const AutomaticStoreFinderViewData> data,
    std::optional<Store> selectedStore, MakeStoreData makeStoreData)
    : data_(std::move(data))
    , selectedStore_(std::move(selectedStore))
    , makeStoreData_(std::move(makeStoreData))
{
}

View AutomaticStoreFinderView::body(BodyContext& context) const
{
    installStoreFinderSymbols();
    auto holder = context.state<std::shared_ptr<StoreDataHolder>>(std::make_shared<StoreDataHolder>());
    auto selected = context.state<std::optional<Store>>(selectedStore_);
    if (!(*holder)->data) {
        (*holder)->data = makeStoreData_ ? makeStoreData_() : StoreFinderData::make();
    }
    const auto& storeData = *(*holder)->data;
    context.dependOn(observing(storeData.nearbyStores));

    std::vector<View> rows;
    std::optional<std::string> address;
    if (selected->has_value() && (*selected)->storeNumber()) {
        // The store image rule, the number escaped as one path segment.
        auto made = storeImageURLString(*(*selected)->storeNumber());
        if (foundation::network::URL::fromString(made)) {
            address = made;
        }
    }
    if (address) {
        auto unavailableTitle = data_->imageUnavailableTitle();
        rows.push_back(AsyncImage(
            address,
            [unavailableTitle](const AsyncImagePhase& phase) -> View {
                switch (phase.kind) {
                case AsyncImagePhase::Kind::success:
                    return phase.image(true).aspectRatio(std::nullopt, ContentMode::fill).id("finder.photo");
                case AsyncImagePhase::Kind::failure:
                    return ContentUnavailableView(unavailableTitle, "storefront")
                        .frame(FrameBounds{.minHeight = 300, .maxHeight = 300})
                        .id("finder.unavailable");
                case AsyncImagePhase::Kind::empty:
                    break;
                }
                return HStack(VerticalAlignment::center, std::nullopt,
                    {Spacer(), ProgressView().scaleEffect(2).padding(100), Spacer()})
                    .frame(FrameBounds{.minHeight = 300})
                    .id("finder.progress");
            },
            Animation::spring({0.5, 1, 0}))
                           .id(*address));
    } else if (!storeData.nearbyStores.get() || !storeData.nearbyStores.get()->closestStore) {
        rows.push_back(
            ContentUnavailableView(localizedString("No Stores Nearby"), "location.fill").id("finder.noStores"));
    }
    return ScrollView(ListSection(Text(data_->sectionTitle()), std::move(rows)).id("finder.section"));
}

} // namespace vendrel::autostore
