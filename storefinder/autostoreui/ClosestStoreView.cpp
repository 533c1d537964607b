#include "storefinder/autostoreui/ClosestStoreView.h"

#include <charconv>

#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Shape.h"
#include "storefinder/autostore/AsyncImage.h"
#include "storefinder/core/LocalizedStrings.h"

namespace vendrel::autostoreui {

using namespace platform::ui;

ClosestStoreView_zudOS::ClosestStoreView_zudOS(ResponseBinding storeResponse)
    : storeResponse_(std::move(storeResponse))
{
}

View ClosestStoreView_zudOS::body(BodyContext&) const
{
    const auto response = storeResponse_.get();
    if (!response || !response->closestStore) {
        return EmptyView();
    }
    const auto& store = *response->closestStore;
    return HStack(VerticalAlignment::top, std::nullopt,
        {
            makeView<StoreImage_zudOS>(store),
            Spacer(),
            VStack(
                HorizontalAlignment::trailing, std::nullopt, {makeView<StoreTitle>(store), makeView<StoreInfo>(store)})
                .padding()
                .id("closestStore.texts"),
        })
        .background(View(Color::white().opacity(0.1)))
        .clipShape(Shape::roundedRectangle(Size{10, 10}, RoundedCornerStyle::continuous))
        .id("closestStore");
}

StoreImage_zudOS::StoreImage_zudOS(std::optional<autostore::Store> store)
    : store_(std::move(store))
{
}

View StoreImage_zudOS::body(BodyContext&) const
{
    if (!store_ || !store_->storeImageURLString()) {
        return EmptyView();
    }
    const auto& address = *store_->storeImageURLString();
    return autostore::AsyncImage(address, [](const autostore::AsyncImagePhase& phase) -> View {
        if (phase.kind == autostore::AsyncImagePhase::Kind::success) {
            return phase.image(true)
                .aspectRatio(std::nullopt, ContentMode::fill)
                .frame(FrameBounds{.maxWidth = 500})
                .id("closestStore.photo");
        }
        return ProgressView().frame(FrameBounds{.maxWidth = 500, .maxHeight = infinity}).id("closestStore.progress");
    }).id(address);
}

StoreTitle::StoreTitle(std::optional<autostore::Store> store)
    : store_(std::move(store))
{
}

View StoreTitle::body(BodyContext&) const
{
    // "Unknown Store Name" is a value, not a key.
    std::vector<View> lines{Text(store_ ? localizedString(store_->storeName()) : "Unknown Store Name")
                                .font(Font::largeTitle())
                                .italic(false)};
    if (store_ && store_->storeNumber()) {
        lines.push_back(Text(localizedString(*store_->storeNumber())).italic());
    }
    return VStack(HorizontalAlignment::trailing, std::nullopt, std::move(lines)).padding(EdgeSet::vertical(), 8);
}

StoreInfo::StoreInfo(std::optional<autostore::Store> store)
    : store_(std::move(store))
{
}

std::string StoreInfo::coordinateText(double degrees)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

View StoreInfo::body(BodyContext&) const
{
    std::vector<View> facts;
    if (store_) {
        for (const auto& line : {store_->distanceFromCurrentLocation(), store_->city(), store_->country()}) {
            if (line) {
                facts.push_back(Text(localizedString(*line)));
            }
        }
        facts.push_back(Text(localizedString(coordinateText(store_->latitude()))));
        facts.push_back(Text(localizedString(coordinateText(store_->longitude()))));
    }
    std::vector<View> elements{VStack(HorizontalAlignment::trailing, 2, std::move(facts)), Spacer()};
    if (store_ && store_->additionalInfo()) {
        elements.push_back(Text(localizedString("Additional Information"))
                               .font(Font::headline())
                               .padding(EdgeSet::of(Edge::bottom), 2));
        elements.push_back(ForEach(
            *store_->additionalInfo(), [](const auto& entry) { return entry.first; },
            [](const auto& entry) { return View(Text(localizedString(entry.first + ": " + entry.second))); }));
    }
    return Group(std::move(elements));
}

} // namespace vendrel::autostoreui
