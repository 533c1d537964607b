#include "content/builder/BuilderSignOnEndpoints.h"

#include <mutex>

#include <boost/json/object.hpp>

#include "content/backend/EndpointMaking.h"

namespace vitrane::core {

namespace {

using foundation::network::HTTPMethod;
using foundation::network::RequestMode;
using foundation::network::RequestTask;

struct SignOnAddressSetting {
    std::mutex mutex;
    std::string address{defaultSignOnClientAddress};
};

SignOnAddressSetting& clientAddressSetting()
{
    static SignOnAddressSetting shared;
    return shared;
}

} // namespace

std::string signOnClientAddress()
{
    auto& setting = clientAddressSetting();
    std::lock_guard lock(setting.mutex);
    return setting.address;
}

void setSignOnClientAddress(std::string address)
{
    auto& setting = clientAddressSetting();
    std::lock_guard lock(setting.mutex);
    setting.address = std::move(address);
}

Endpoint BuilderSignOnEndpoints::authenticate(const std::string& dsToken, const std::string& serialNumber)
{
    return catalogueEndpoint("/api/v1/authenticate", HTTPMethod::POST,
        jsonParametersTask({{"dsToken", dsToken}, {"serialNumber", serialNumber},
            {"clientIpAddress", signOnClientAddress()}, {"deviceType", "Orvek"}, {"deviceLocale", "en_US"}}),
        catalogueErrors("An error occurred while authenticating"), {}, RequestMode::authRequest);
}

Endpoint BuilderSignOnEndpoints::fetchPerson(const std::string& personId)
{
    return catalogueEndpoint("/api/v1/authenticate/person", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching person name"), {{"personId", personId}});
}

} // namespace vitrane::core
