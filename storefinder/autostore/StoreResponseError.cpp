#include "storefinder/autostore/StoreResponseError.h"

#include "storefinder/core/LocalizedStrings.h"

namespace vendrel::autostore {

std::string localizedDescription(StoreResponseError error)
{
    switch (error) {
    case StoreResponseError::noStoresFound:
        return localizedString("No Store detected");
    case StoreResponseError::locationNotAuthorized:
        return localizedString("This app does not have access to Location");
    }
    return "";
}

} // namespace vendrel::autostore
