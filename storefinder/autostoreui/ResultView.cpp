#include "storefinder/autostoreui/ResultView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "storefinder/autostore/StoreManager.h"
#include "storefinder/autostoreui/ClosestStoreView.h"
#include "storefinder/autostoreui/NearbyStores.h"
#include "storefinder/core/LocalizedStrings.h"
#include "storefinder/core/StandardOutput.h"

namespace vendrel::autostoreui {

using namespace platform::ui;
using Response = std::optional<autostore::StoreSearchResponse>;

ResultView::ResultView(std::shared_ptr<autostore::StoreManager> storeManager, ResponseBinding storeResponse,
    SelectedStoreBinding selectedStore)
    : storeManager_(std::move(storeManager))
    , storeResponse_(std::move(storeResponse))
    , selectedStore_(std::move(selectedStore))
{
}

View ResultView::body(BodyContext&) const
{
    const auto response = storeResponse_.get();
    View branch;
    if (response) {
        branch = ScrollView(
            VStack(HorizontalAlignment::center, std::nullopt,
                {makeView<ClosestStoreView_zudOS>(storeResponse_), makeView<NearbyStores>(storeResponse_)}),
            AxisSet::onlyVertical(), true)
                     .onChange<Response>(response,
                         [selected = selectedStore_](const Response&, const Response& now) {
                             selected.set(now ? now->closestStore : std::nullopt);
                             const auto store = selected.get();
                             printLine("selectedStore name: " + (store ? store->storeName() : std::string()));
                         })
                     .id("result.scroll");
    } else {
        branch = View(Color::clear()).frame(0, 0).onAppear([] {
            printLine("EmptyView in result view appeared. storeResponse is nil");
        });
    }
    return VStack(HorizontalAlignment::center, std::nullopt, {branch})
        .onAppear([manager = storeManager_, response = storeResponse_, selected = selectedStore_] {
            if (response.get()) {
                return;
            }
            manager->findStores().onCompleteOnMain([response, selected](const Response& found) {
                response.set(found);
                const auto now = response.get();
                selected.set(now ? now->closestStore : std::nullopt);
            });
        });
}

ResetButton::ResetButton(std::shared_ptr<autostore::StoreManager> storeManager, ResponseBinding storeResponse)
    : storeManager_(std::move(storeManager))
    , storeResponse_(std::move(storeResponse))
{
}

View ResetButton::body(BodyContext&) const
{
    return buttonStyle(Button(Text(localizedString("Reset")),
                           [manager = storeManager_, response = storeResponse_] {
                               if (!manager) {
                                   return;
                               }
                               manager->findStores().onCompleteOnMain(
                                   [response](const Response& found) { response.set(found); });
                           }),
        ButtonStyle::bordered())
        .id("reset");
}

} // namespace vendrel::autostoreui
