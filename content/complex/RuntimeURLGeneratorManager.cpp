#include "content/complex/RuntimeURLGeneratorManager.h"

#include <string_view>
#include <utility>

#include <boost/json/parse.hpp>

#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/complex/RuntimeURLGeneratorData.h"
#include "content/model/Product.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"

namespace vitrane::core {

namespace {


void sendEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

bool isBuilder()
{
    return platform::AppIdentity::current().bundleIdentifier == RuntimeURLGeneratorManager::builderBundleIdentifier;
}

void fillWhenEmpty(boost::json::object& body, std::string_view key, std::string_view placeholder)
{
    auto& value = body[key];
    if (value.is_string() && value.get_string().empty())
        value = placeholder;
}

} // namespace

std::shared_ptr<RuntimeURLGeneratorManager> RuntimeURLGeneratorManager::shared(std::shared_ptr<Package> package,
    std::shared_ptr<NetworkRequestManager> network, std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<PackageContentProvider> provider)
{
    if (!viewData)
        viewData = std::make_shared<ui::ViewData>();
    const auto key = viewData->statePropertyKey();
    return table().manager(key, [&] {
        return std::make_shared<RuntimeURLGeneratorManager>(
            Key(), std::move(package), std::move(network), std::move(viewData), std::move(provider));
    });
}

bool RuntimeURLGeneratorManager::belongsTo(const Package& package) const
{
    return package_ && package_->identifier() == package.identifier();
}

RuntimeURLGeneratorManager::RuntimeURLGeneratorManager(Key, std::shared_ptr<Package> package,
    std::shared_ptr<NetworkRequestManager> network, std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<PackageContentProvider> provider)
    : network_(std::move(network))
    , package_(package ? std::move(package) : Package::make())
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , provider_(provider ? std::move(provider) : PackageContentProvider::make(package_))
{
}

void RuntimeURLGeneratorManager::generateLink(
    const std::shared_ptr<ui::CompositeSettings>& settings, Completion completion)
{
    state = LoadableViewState::loading;
    const auto data = ui::decodedGeneralData<RuntimeURLGeneratorData>(*viewData_);
    if (data && data->mockState) {
        link = std::string(placeholderLink);
        const auto again = ui::decodedGeneralData<RuntimeURLGeneratorData>(*viewData_);
        state = again ? again->mockStateValue : LoadableViewState::ready;
        if (completion)
            completion(std::nullopt, false);
        return;
    }

    boost::json::object body;
    body["featureName"] = data ? data->featureName : std::string();
    body["serialNumber"] = "";
    body["heroProducts"] = productsJSON(package_->heroProducts());
    body["accessories"] = productsJSON(package_->accessories());
    body["currentLocale"] = package_->currentLocale();
    body["pmid"] = package_->hostDevicePMID;
    body["storeNumber"] = package_->store().storeNumber;
    if (isBuilder()) {
        fillWhenEmpty(body, "featureName", "demoHandoff");
        fillWhenEmpty(body, "pmid", "Brellan13_4");
        fillWhenEmpty(body, "storeNumber", "R123");
        body["serialNumber"] = "ABCD12345";
    }
    boost::json::array bindings;
    for (const auto& binding : tokenBindings(viewData_->tokens())) {
        boost::json::object entry;
        for (const auto& [key, value] : binding)
            entry[key] = value;
        bindings.push_back(std::move(entry));
    }
    body["bindings"] = std::move(bindings);

    auto self = shared_from_this();
    if (!network_) {
        // A provider made without a request manager cannot ask; the node shows its error.
        const foundation::AnyError error(
            foundation::network::TolvarNetworkError::requestMapping("No request manager for the link request"));
        didFailToGetLink(error);
        if (completion)
            completion(error, true);
        return;
    }
    // Never cancelled: an answer after the view has gone still sets the link and publishes it.
    network_->request(Endpoint::Device::urlGenerator(body), platform::DispatchQueue::main(), true, nullptr,
        [self, settings, completion](NetworkRequestManager::RequestResult result) {
            if (result.isFailure()) {
                const foundation::AnyError error(result.error());
                self->didFailToGetLink(error);
                if (completion)
                    completion(error, true);
                return;
            }
            const auto& bytes = result.value().data();
            auto response = foundation::coding::decode<RuntimeURLGeneratorResponse>(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (response.isFailure()) {
                const foundation::AnyError error(response.error());
                self->didFailToGetLink(error);
                if (completion)
                    completion(error, true);
                return;
            }
            self->didReceiveLink(response.value().url, settings);
            if (completion)
                completion(std::nullopt, false);
        });
}

void RuntimeURLGeneratorManager::didReceiveLink(
    const std::string& received, const std::shared_ptr<ui::CompositeSettings>& settings)
{
    link = received;
    sendEvent(ui::SystemEventType::info, "Runtime URL Generator - Fetched link: " + received);
    const auto data = ui::decodedGeneralData<RuntimeURLGeneratorData>(*viewData_);
    const auto nodeIdentifier = viewData_->identifier().uuidString();
    const auto name = data && !data->publishedValueIdentifier.empty() ? data->publishedValueIdentifier : nodeIdentifier;
    if (settings) {
        ui::PublishedValueDescriptor descriptor;
        descriptor.destination = ui::PublishDestination::environment;
        descriptor.identifier = name;
        descriptor.displayName = "Runtime URL";
        descriptor.value = ui::StringPublishedValue{link->value_or("")};
        descriptor.sourceViewIdentifier = nodeIdentifier;
        const auto face = provider_->contentProvider();
        settings->publishedValuesManager().publish(descriptor, face.get(), true);
    }
    state = LoadableViewState::ready;
}

void RuntimeURLGeneratorManager::didFailToGetLink(const foundation::AnyError& error)
{
    sendEvent(ui::SystemEventType::error, "Runtime URL Generator - Failed to get link: " + error.description());
    link = std::nullopt;
    state = LoadableViewState::error;
}

boost::json::array RuntimeURLGeneratorManager::productsJSON(const std::vector<Product>& products)
{
    using namespace foundation::coding;
    const auto text = encode(products, {.dates = DateStrategy::iso8601, .prettyPrinted = true});
    if (text.isSuccess()) {
        boost::system::error_code failure;
        auto value = boost::json::parse(text.value(), failure);
        if (!failure && value.is_array()) {
            auto& list = value.as_array();
            bool allObjects = true;
            for (const auto& element : list)
                allObjects = allObjects && element.is_object();
            if (allObjects)
                return std::move(list);
        }
    }
    sendEvent(ui::SystemEventType::error, "Runtime URL Generator - Couldn't Encode Hero Product JSON");
    return {};
}

std::vector<std::map<std::string, std::string>> RuntimeURLGeneratorManager::tokenBindings(const ui::TextTokens& tokens)
{
    std::vector<std::map<std::string, std::string>> bindings;
    bindings.reserve(tokens.size());
    for (const auto& [token, value] : tokens) {
        std::string_view key = token;
        if (key.starts_with('$'))
            key.remove_prefix(1);
        if (key.starts_with('{'))
            key.remove_prefix(1);
        if (key.ends_with('}'))
            key.remove_suffix(1);
        bindings.push_back({{std::string(key), value}});
    }
    return bindings;
}

} // namespace vitrane::core
