#pragma once

#include <string>
#include <string_view>

namespace vendrel::autostore {

// The image service that serves store photographs: a host name (with a port
// when not the default one). One default; a host may point it elsewhere.
std::string storeImageHost();
void setStoreImageHost(std::string host);
inline constexpr std::string_view defaultStoreImageHost = "images.vendrel-stores.com";

// The address of a store's photograph: "https://", the image host,
// "/cmc/brastow/store/16_9/", the store number as one escaped path segment,
// and the resizing query.
std::string storeImageURLString(std::string_view storeNumber);

} // namespace vendrel::autostore
