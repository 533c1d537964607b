#pragma once

#include <string>

namespace vendrel::autostore {

// Errors a host may report; no operation of the package raises them.
enum class StoreResponseError { noStoresFound, locationNotAuthorized };

// The description through the host's string table ("No Store detected",
// "This app does not have access to Location" untranslated).
std::string localizedDescription(StoreResponseError error);

} // namespace vendrel::autostore
