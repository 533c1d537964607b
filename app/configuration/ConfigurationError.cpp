#include "app/configuration/ConfigurationError.h"

namespace vitrane::app {

std::string ConfigurationError::description() const
{
    std::string name;
    switch (kind_) {
    case Kind::failedToLoadFallbackConfiguration:
        name = "failedToLoadFallbackConfiguration";
        break;
    case Kind::failedToFindServerConfiguration:
        name = "failedToFindServerConfiguration";
        break;
    case Kind::failedToLoadServerConfiguration:
        name = "failedToLoadServerConfiguration";
        break;
    case Kind::failedToFindFallbackConfigurationInAppBundle:
        name = "failedToFindFallbackConfigurationInAppBundle";
        break;
    case Kind::failedToCastPlistToFallbackConfigurationDictionary:
        name = "failedToCastPlistToFallbackConfigurationDictionary";
        break;
    case Kind::serverConfigurationIsNotAValidJSONFormat:
        name = "serverConfigurationIsNotAValidJSONFormat";
        break;
    case Kind::failedToCastPlistToServerConfigurationDictionary:
        name = "failedToCastPlistToServerConfigurationDictionary";
        break;
    case Kind::propertyListUnreadable:
        name = "propertyListUnreadable";
        break;
    case Kind::failedToStoreServerConfiguration:
        name = "failedToStoreServerConfiguration";
        break;
    }
    if (payload_)
        name += "(\"" + *payload_ + "\")";
    return name;
}

} // namespace vitrane::app
