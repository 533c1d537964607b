#pragma once

#include <optional>

#include "platform/ui/description/Binding.h"
#include "storefinder/autostore/Store.h"
#include "storefinder/autostore/StoreSearchResponse.h"

namespace vendrel::autostoreui {

// The screen's search response and the caller's selected store, shared by the views.
using ResponseBinding = platform::ui::Binding<std::optional<autostore::StoreSearchResponse>>;
using SelectedStoreBinding = platform::ui::Binding<std::optional<autostore::Store>>;

} // namespace vendrel::autostoreui
