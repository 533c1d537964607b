#include "storefinder/autostoreui/NearbyStores.h"

#include <algorithm>

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Shape.h"
#include "storefinder/autostore/StoreFinderSymbols.h"
#include "storefinder/core/LocalizedStrings.h"
#include "storefinder/core/StandardOutput.h"

namespace vendrel::autostoreui {

using namespace platform::ui;

NearbyStoreView::NearbyStoreView(ResponseBinding storeResponse, autostore::Store store)
    : storeResponse_(std::move(storeResponse))
    , store_(std::move(store))
{
}

std::string NearbyStoreView::buttonId(const autostore::Store& store)
{
    return "selectStore." + store.id().uuidString();
}

void NearbyStoreView::selectStore() const
{
    auto response = storeResponse_.get();
    std::optional<std::size_t> index;
    if (response && response->closestStore && response->otherStoresWithinRadius) {
        const auto& others = *response->otherStoresWithinRadius;
        auto found = std::find(others.begin(), others.end(), store_);
        if (found != others.end()) {
            index = static_cast<std::size_t>(found - others.begin());
        }
    }
    if (!index) {
        printLine("Attempting to select new Store with no storeResponse");
        return;
    }
    const auto previous = *response->closestStore;
    auto write = [this](auto change) {
        auto value = storeResponse_.get();
        change(*value);
        storeResponse_.set(std::move(value));
    };
    write([&](autostore::StoreSearchResponse& r) {
        r.otherStoresWithinRadius->insert(r.otherStoresWithinRadius->begin(), previous);
    });
    write([&](autostore::StoreSearchResponse& r) {
        r.otherStoresWithinRadius->erase(r.otherStoresWithinRadius->begin() + static_cast<std::ptrdiff_t>(*index + 1));
    });
    write([&](autostore::StoreSearchResponse& r) { r.closestStore = store_; });
}

View NearbyStoreView::body(BodyContext&) const
{
    autostore::installStoreFinderSymbols();
    // Texts showing a value are keys of the string table made of the value alone.
    std::vector<View> left{Text(localizedString(store_.storeName()))
                               .font(Font::headline())
                               .italic(false)
                               .foregroundColor(Color::primary())};
    if (store_.storeNumber()) {
        left.push_back(Text(localizedString(*store_.storeNumber())).italic());
    }
    if (store_.city() && store_.country()) {
        left.push_back(Text(localizedString(*store_.city() + ", " + *store_.country())).italic());
    }
    std::vector<View> right;
    if (store_.distanceFromCurrentLocation()) {
        right.push_back(Text(localizedString(*store_.distanceFromCurrentLocation())).italic());
    }
    right.push_back(Spacer(0));
    NearbyStoreView self = *this;
    right.push_back(Button(Image::symbol("arrow.up.arrow.down"), [self] { self.selectStore(); }).id(buttonId(store_)));
    return HStack(VerticalAlignment::top, std::nullopt,
        {
            VStack(HorizontalAlignment::leading, std::nullopt, std::move(left)).foregroundColor(Color::secondary()),
            Spacer(0),
            VStack(HorizontalAlignment::trailing, std::nullopt, std::move(right)),
        })
        .font(Font::subheadline())
        .padding()
        .background(View(Color::white().opacity(0.1)))
        .clipShape(Shape::roundedRectangle(Size{10, 10}, RoundedCornerStyle::continuous));
}

NearbyStores::NearbyStores(ResponseBinding storeResponse)
    : storeResponse_(std::move(storeResponse))
{
}

View NearbyStores::body(BodyContext&) const
{
    std::vector<View> content;
    const auto response = storeResponse_.get();
    if (response && response->otherStoresWithinRadius) {
        content.push_back(Text(localizedString("Other Stores Nearby")).font(Font::headline()));
        content.push_back(ForEach(
            *response->otherStoresWithinRadius, [](const autostore::Store& store) { return store.id().uuidString(); },
            [binding = storeResponse_](
                const autostore::Store& store) { return makeView<NearbyStoreView>(binding, store); }));
    }
    return VStack(HorizontalAlignment::leading, std::nullopt, std::move(content)).padding(EdgeSet::vertical(), 40);
}

} // namespace vendrel::autostoreui
