#include "app/configuration/Configuration.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <cctype>

#include "app/support/AppResources.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXHeader.h"
#include "foundation/logging/Log.h"
#include "foundation/network/PinningPolicy.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/UTF8.h"
#include "viewengine/engine/SystemEvent.h"

#ifndef VITRANE_APP_VERSION
#define VITRANE_APP_VERSION "0"
#endif

namespace vitrane::app {

namespace {

using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using vitrane::ui::SystemEventManager;
using vitrane::ui::SystemEventType;

void sendError(std::string message)
{
    SystemEventManager::shared()->send(SystemEventType::error, std::move(message));
}

PropertyListValue fromJSON(const boost::json::value& json)
{
    switch (json.kind()) {
    case boost::json::kind::null:
        return PropertyListValue::Null{};
    case boost::json::kind::bool_:
        return json.get_bool();
    case boost::json::kind::int64:
        return json.get_int64();
    case boost::json::kind::uint64:
        // Above the signed range a number is kept as a real, as the platform's JSON reader does.
        return static_cast<double>(json.get_uint64());
    case boost::json::kind::double_:
        return json.get_double();
    case boost::json::kind::string:
        return std::string(json.get_string());
    case boost::json::kind::array: {
        PropertyListValue::Array array;
        for (const auto& item : json.get_array())
            array.push_back(fromJSON(item));
        return array;
    }
    case boost::json::kind::object: {
        PropertyListValue::Dictionary dictionary;
        for (const auto& [key, item] : json.get_object())
            dictionary.insert_or_assign(std::string(key), fromJSON(item));
        return dictionary;
    }
    }
    return PropertyListValue::Null{};
}

std::optional<BaseConfiguration::Dictionary> jsonObject(std::string_view text)
{
    boost::system::error_code error;
    const auto json = boost::json::parse(text, error);
    if (error || !json.is_object())
        return std::nullopt;
    auto value = fromJSON(json);
    return *value.get<BaseConfiguration::Dictionary>();
}

std::string transactionID(const TolvarNetworkError& error)
{
    const auto& response = error.response();
    if (!response || !response->request())
        return "";
    return response->request()->value(vitrane::core::QVXHeader::transactionID).value_or("");
}

vitrane::core::Endpoint configurationEndpoint(const std::optional<std::string>& notifyUUID)
{
    using foundation::network::HTTPMethod;
    using foundation::network::ParameterEncoding;
    using foundation::network::RequestMode;
    using foundation::network::RequestTask;
    using vitrane::core::Endpoint;
    if (!notifyUUID) {
        vitrane::core::ErrorCollection errors{
            vitrane::core::UserNetworkError("Error", "An error occurred fetching the app configuration"), std::nullopt};
        return Endpoint("/api/v1/device/configuration", HTTPMethod::GET, RequestTask::requestPlain(), {},
            Endpoint::CachePolicy::useProtocolCachePolicy, RequestMode::noAuth, std::move(errors));
    }
    return Endpoint("/api/v1/device/update/configuration", HTTPMethod::GET,
        RequestTask::requestParameters(
            foundation::network::Parameters(std::map<std::string, std::string>{{"notifyUUID", *notifyUUID}}),
            ParameterEncoding::urlEncoding(
                ParameterEncoding::ArrayEncoding::noBrackets, ParameterEncoding::BoolEncoding::numeric)),
        {}, Endpoint::CachePolicy::useProtocolCachePolicy, RequestMode::noAuth,
        std::string("An error occurred fetching the app configuration update"));
}

} // namespace

std::optional<std::string> baseURL(EnvironmentType environment, const ConfigurationGetValueProtocol& configuration)
{
    const auto keyPath = "Environments." + std::string(foundation::rawValue(environment)) + ".host";
    const auto host = configuration.getValue(keyPath);
    if (const auto* text = host ? host->get<std::string>() : nullptr)
        return "https://" + *text;
    return std::nullopt;
}

std::optional<std::string> signOnURL(EnvironmentType environment, const ConfigurationGetValueProtocol& configuration)
{
    const auto keyPath = "Environments." + std::string(foundation::rawValue(environment)) + ".signOnURL";
    const auto value = configuration.getValue(keyPath);
    const auto* text = value ? value->get<std::string>() : nullptr;
    if (!text)
        return std::nullopt;
    constexpr std::string_view scheme = "https://";
    const bool https = text->size() > scheme.size()
        && std::equal(scheme.begin(), scheme.end(), text->begin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    // A host follows the scheme; the page's parameters are added to its query, so no fragment.
    if (!https || text->find('#') != std::string::npos || text->find_first_of(" \t\r\n") != std::string::npos
        || std::string_view("/?:@").find((*text)[scheme.size()]) != std::string_view::npos)
        return std::nullopt;
    return *text;
}

std::optional<std::string> signOnTestUserName(
    EnvironmentType environment, const ConfigurationGetValueProtocol& configuration)
{
    if (environment == EnvironmentType::production)
        return std::nullopt;
    const auto keyPath = "Environments." + std::string(foundation::rawValue(environment)) + ".signOnTestUserName";
    const auto value = configuration.getValue(keyPath);
    const auto* text = value ? value->get<std::string>() : nullptr;
    if (!text || text->empty() || text->size() > 64 || !platform::isValidUTF8(*text)
        || std::any_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return std::nullopt;
    return *text;
}

std::string description(const ConfigurationFetchError& error)
{
    if (const auto* network = std::get_if<TolvarNetworkError>(&error))
        return network->description();
    return std::get<ConfigurationError>(error).description();
}

Configuration::Configuration(Settings settings)
    : BaseConfiguration("Configuration.plist", settings.packagesFolder, "Configuration",
        settings.resourcesFolder ? settings.resourcesFolder
                                 : (settings.useAppResources ? appResourcesFolder() : std::nullopt))
    , settings_(std::move(settings))
    , callbackQueue_(settings_.callbackQueue.value_or(platform::DispatchQueue::main()))
{
    if (settings_.appVersion.empty())
        settings_.appVersion = VITRANE_APP_VERSION;
}

Configuration::~Configuration()
{
    alive_->store(false);
}

std::optional<Configuration::Profiles> Configuration::installedProfiles() const
{
    const std::lock_guard guard(profilesMutex_);
    return installedProfiles_;
}

Configuration::Profiles Configuration::checkProfiles() const
{
    if (settings_.profileCheck)
        return settings_.profileCheck();
    // The check answers on the calling thread.
    return vitrane::core::installedConfigurationProfiles().peek().value_or(Profiles{});
}

void Configuration::publishProfiles(const Profiles& profiles)
{
    const std::lock_guard guard(profilesMutex_);
    installedProfiles_ = profiles;
}

void Configuration::refreshInstalledProfiles()
{
    publishProfiles(checkProfiles());
    enforceProductionWithoutProfiles();
    loadServerConfiguration();
}

std::optional<std::string> Configuration::selectedEnvironment() const
{
    const auto defaults = settings_.defaults ? settings_.defaults : platform::UserDefaults::standard();
    return defaults->stringForKey(std::string(selectedEnvironmentKey));
}

EnvironmentType Configuration::currentEnvironment() const
{
    std::call_once(environmentOnce_, [this] {
        // The profile check is local and quick: answering it first means a computer without
        // profiles is in production from the start, so the production rule never has to end a
        // launch.
        if (!installedProfiles())
            const_cast<Configuration*>(this)->publishProfiles(checkProfiles());
        const auto profiles = installedProfiles();
        if (profiles && profiles->empty()) {
            environment_ = EnvironmentType::production;
            return;
        }
        if (const auto selected = selectedEnvironment()) {
            environment_ = foundation::fromRawValue<EnvironmentType>(*selected).value_or(EnvironmentType::production);
            return;
        }
        const auto configured = string(Keys::environment, "PROD");
        environment_ = foundation::fromRawValue<EnvironmentType>(configured).value_or(EnvironmentType::production);
    });
    return environment_;
}

void Configuration::enforceProductionWithoutProfiles()
{
    const auto profiles = installedProfiles();
    if (!profiles || !profiles->empty())
        return;
    if (currentEnvironment() == EnvironmentType::production)
        return;
    if (settings_.setEnvironment)
        settings_.setEnvironment(EnvironmentType::production);
}

bool Configuration::isSarvoPersistentStore() const
{
    const auto store = settings_.bootstrappedStoreNumber ? settings_.bootstrappedStoreNumber() : std::nullopt;
    if (!store)
        return false;
    const auto numbers = stringArray(Keys::sarvoPersistenceStoreNumbers, Keys::defaultStoreNumbers());
    return std::find(numbers.begin(), numbers.end(), *store) != numbers.end();
}

std::variant<BaseConfiguration::Dictionary, ConfigurationError> Configuration::parseConfigurationBody(
    std::string_view body)
{
    if (auto object = jsonObject(body))
        return std::move(*object);
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"') {
        std::string unquoted(body.substr(1, body.size() - 2));
        std::string unescaped;
        unescaped.reserve(unquoted.size());
        for (std::size_t i = 0; i < unquoted.size(); ++i) {
            if (unquoted[i] == '\\' && i + 1 < unquoted.size() && unquoted[i + 1] == '"') {
                unescaped.push_back('"');
                ++i;
            } else {
                unescaped.push_back(unquoted[i]);
            }
        }
        if (auto object = jsonObject(unescaped))
            return std::move(*object);
    }
    return ConfigurationError(ConfigurationError::Kind::serverConfigurationIsNotAValidJSONFormat);
}

void Configuration::fetchAppConfiguration(const std::shared_ptr<vitrane::core::NetworkRequestManager>& manager,
    std::optional<std::string> notifyUUID, FetchCompletion completion)
{
    const auto environment = currentEnvironment();
    // Like the request headers' base address, whether a server is known is settled at the run's
    // first request.
    std::call_once(baseURLOnce_, [&] { runBaseURL_ = baseURL(environment, *this); });
    if (!runBaseURL_ || !manager) {
        // No server is known for this environment: nothing is contacted, and operators hear of it
        // once per run rather than at every fetch.
        if (!reportedMissingServer_.exchange(true))
            sendError(
                "No content server is configured for environment " + std::string(foundation::rawValue(environment)));
        callbackQueue_.async([completion = std::move(completion)] {
            if (completion)
                completion(ConfigurationFetchError(TolvarNetworkError::missingURL()));
        });
        return;
    }
    manager->request(configurationEndpoint(notifyUUID), callbackQueue_, true, {},
        [this, alive = alive_, notifyUUID, completion = std::move(completion)](RequestResult result) mutable {
            if (!alive->load())
                return;
            handleConfigurationResponse(std::move(result), notifyUUID, std::move(completion));
        });
}

void Configuration::handleConfigurationResponse(
    RequestResult result, std::optional<std::string> assetID, FetchCompletion completion)
{
    const auto version = settings_.appVersion;
    auto fail = [version, completion](ConfigurationFetchError error) {
        sendError("Failed to get app configuration for version " + version + ": " + description(error));
        if (completion)
            completion(std::move(error));
    };
    if (result.isFailure()) {
        const auto& error = result.error();
        sendError("Failed to get app configuration for assetID " + assetID.value_or("(No AssetID passed)")
            + " with TXN ID: " + transactionID(error));
        return fail(error);
    }
    const auto& response = result.value();
    if (response.statusCode() < 200 || response.statusCode() > 299)
        return fail(TolvarNetworkError::statusCode(response));
    const std::string body(response.data().begin(), response.data().end());
    auto parsed = parseConfigurationBody(body);
    if (auto* error = std::get_if<ConfigurationError>(&parsed))
        return fail(*error);
    // Success is told, and the change announced, only once the copy is stored and in force.
    saveServerConfiguration(std::get<Dictionary>(parsed), version,
        [queue = callbackQueue_, version, completion = std::move(completion)](bool stored) {
            queue.async([stored, version, completion] {
                if (!stored) {
                    if (completion)
                        completion(ConfigurationFetchError(
                            ConfigurationError(ConfigurationError::Kind::failedToStoreServerConfiguration, version)));
                    return;
                }
                platform::NotificationCenter::defaultCenter().post(std::string(configurationDidChangeNotification));
                if (completion)
                    completion(std::nullopt);
            });
        });
}

} // namespace vitrane::app
