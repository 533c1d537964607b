#include "storefinder/autostoreui/StoresView.h"

#include "platform/location/LocationProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "storefinder/autostore/StoreManager.h"
#include "storefinder/autostoreui/ResultView.h"

namespace vendrel::autostoreui {

using namespace platform::ui;

StoresView::StoresView(autostore::StoreSearchConfiguration configuration, SelectedStoreBinding selectedStore,
    std::shared_ptr<platform::LocationProvider> locationProvider)
    : storeManager_(autostore::StoreManager::make(std::move(configuration), std::move(locationProvider)))
    , selectedStore_(std::move(selectedStore))
{
}

View StoresView::body(BodyContext& context) const
{
    auto storeResponse = context.state<std::optional<autostore::StoreSearchResponse>>();
    auto binding = storeResponse.binding();
    return VStack(HorizontalAlignment::center, std::nullopt,
        {
            HStack(VerticalAlignment::center, std::nullopt, {makeView<ResetButton>(storeManager_, binding)})
                .frame(FrameBounds{.maxWidth = infinity}, Alignment::trailing())
                .id("stores.resetRow"),
            makeView<ResultView>(storeManager_, binding, selectedStore_),
        })
        .padding(8);
}

} // namespace vendrel::autostoreui
