#include "viewengine/page/CompositeSettings.h"

#include <fcntl.h>

#include <boost/json/object.hpp>

#include "foundation/coding/Coding.h"
#include "foundation/json/JSON.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/NoDestructor.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/engine/VitraneError.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/engine/ExportStateManager.h"

namespace vitrane::ui {

namespace {

// An unreadable properties file is logged as a system event and sent on the engine's error
// stream; the error is sent even when no log sink is installed.
void reportPropertiesParsingError(const std::string& message)
{
    Logger::log(LogType::systemEvent, message, LogSite("init(url:properties:)"));
    VitraneErrorPublisher::sendParsingError(message);
}

// How many live stores asked for each root's disclaimer manager; the registry entry goes with
// the last of them, so a released page leaves neither its manager nor its tree behind.
std::map<foundation::UUID, std::size_t>& disclaimerRegistryClaims()
{
    static platform::NoDestructor<std::map<foundation::UUID, std::size_t>> claims;
    return *claims;
}

std::string fileLocationText(const std::filesystem::path& file)
{
    return "file://" + std::filesystem::absolute(file).lexically_normal().string();
}

} // namespace

const std::string& CompositeSettings::willExportNotification()
{
    static const std::string name = "CompositeSettings.willExport";
    return name;
}

const std::string& CompositeSettings::didCaptureImagesNotification()
{
    static const std::string name = "CompositeSettings.didCaptureImages";
    return name;
}

const std::string& CompositeSettings::exportChangesCompleteNotification()
{
    static const std::string name = "CompositeSettings.exportChangesComplete";
    return name;
}

CompositeSettings::CompositeSettings(Token)
{
}

CompositeSettings::~CompositeSettings()
{
    releaseDisclaimerRoots();
}

std::shared_ptr<CompositeSettings> CompositeSettings::make(const boost::json::object& properties)
{
    auto settings = std::make_shared<CompositeSettings>(Token{});
    settings->stateProperties = statePropertiesFromProperties(properties);
    settings->observeExportNotifications();
    settings->observeLegalDisclaimerUpdates();
    return settings;
}

std::shared_ptr<CompositeSettings> CompositeSettings::make()
{
    return make(boost::json::object());
}

std::shared_ptr<CompositeSettings> CompositeSettings::make(
    const std::filesystem::path& file, const boost::json::object& properties)
{
    auto settings = make(properties);
    std::string text;
    const auto descriptor = platform::FileDescriptor::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (!descriptor || descriptor.readAll(text) != 0) {
        reportPropertiesParsingError("No data for file " + fileLocationText(file));
        return settings;
    }
    auto decoded = decodePropertiesDictionary(text);
    if (decoded.isFailure()) {
        // Not an error of the engine's stream: the records of the properties stay in force.
        Logger::log(LogType::error, "Error decoding PropertiesDictionary: " + decoded.error().description());
        return settings;
    }
    settings->stateProperties = std::move(decoded.value());
    return settings;
}

foundation::Result<StateProperties, foundation::coding::CodingError> CompositeSettings::decodePropertiesDictionary(
    std::string_view text)
{
    return foundation::coding::decode<StateProperties>(text, {.dates = foundation::coding::DateStrategy::iso8601});
}

StateProperties CompositeSettings::statePropertiesFromProperties(const boost::json::object& properties)
{
    StateProperties result;
    for (const auto& member : properties) {
        const auto& value = member.value();
        // A value JSON cannot represent (a number that is not finite) is skipped like a bad record.
        if (!value.is_object() || !foundation::JSON::isValidJSONObject(value))
            continue;
        if (auto record = foundation::coding::decodeValue<std::shared_ptr<StateProperty>>(value); record.isSuccess())
            result.insert_or_assign(std::string(member.key()), std::move(record.value()));
    }
    return result;
}

std::shared_ptr<StateProperty> CompositeSettings::stateProperty(const ViewData& node) const
{
    return statePropertyEntry(node.statePropertyKey(), node.viewTags(), stateProperties);
}

void CompositeSettings::setEntryIdentifier(std::string entryIdentifier, const std::string& key)
{
    const auto found = stateProperties.find(key);
    if (found == stateProperties.end() || !found->second)
        return;
    found->second->entryIdentifier = std::move(entryIdentifier);
    propertyActionPublisher.send(key);
}

void CompositeSettings::handleWillExport(const platform::Notification& notification)
{
    std::any request;
    if (notification.object)
        request = notification.object;
    if (!isExporting.get()) {
        // The request is in place before observers of the flag run.
        screenCaptureRequest_ = request;
        isExporting = true;
    }
    ExportStateManager::shared()->beginExport(std::move(request));
}

void CompositeSettings::handleDidCaptureImages()
{
    if (isExporting.get()) {
        isExporting = false;
        screenCaptureRequest_.reset();
    }
    ExportStateManager::shared()->endExport();
}

void CompositeSettings::observeExportNotifications()
{
    // The observations end with the store, so a page refreshed many times leaves no observers
    // behind in the process-wide centre.
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<CompositeSettings> weak = weak_from_this();
    subscriptions_.push_back(center.observe(
        willExportNotification(), {}, platform::DispatchQueue::main(), [weak](const platform::Notification& n) {
            if (auto settings = weak.lock())
                settings->handleWillExport(n);
        }));
    subscriptions_.push_back(center.observe(
        didCaptureImagesNotification(), {}, platform::DispatchQueue::main(), [weak](const platform::Notification&) {
            if (auto settings = weak.lock())
                settings->handleDidCaptureImages();
        }));
}

void CompositeSettings::observeLegalDisclaimerUpdates()
{
    std::weak_ptr<CompositeSettings> weak = weak_from_this();
    subscriptions_.push_back(platform::NotificationCenter::defaultCenter().observe(
        LegalDisclaimerManager::legalDisclaimersUpdatedNotification(), {}, platform::DispatchQueue::main(),
        [weak](const platform::Notification& notification) {
            const auto* id = notification.object.get<foundation::UUID>();
            if (!id)
                return;
            if (auto settings = weak.lock())
                settings->dynamicDisclaimersChangePublisher.send(*id);
        }));
}

std::map<foundation::UUID, std::shared_ptr<LegalDisclaimerManager>>& CompositeSettings::legalDisclaimerManagers()
{
    // Made once, safely from any thread; used on the main thread afterwards.
    static platform::NoDestructor<std::map<foundation::UUID, std::shared_ptr<LegalDisclaimerManager>>> registry;
    return *registry;
}

std::shared_ptr<LegalDisclaimerManager> CompositeSettings::legalDisclaimerManager(std::shared_ptr<ViewData> rootView)
{
    const auto root = rootView->identifier();
    if (disclaimerRoots_.insert(root).second)
        ++disclaimerRegistryClaims()[root];
    auto& registry = legalDisclaimerManagers();
    if (const auto found = registry.find(root); found != registry.end()) {
        found->second->cover(std::move(rootView));
        return found->second;
    }
    auto manager = std::make_shared<LegalDisclaimerManager>(std::move(rootView));
    registry.emplace(root, manager);
    return manager;
}

void CompositeSettings::releaseDisclaimerRoots()
{
    auto& claims = disclaimerRegistryClaims();
    for (const auto& root : disclaimerRoots_) {
        const auto claim = claims.find(root);
        if (claim == claims.end() || --claim->second > 0)
            continue;
        claims.erase(claim);
        legalDisclaimerManagers().erase(root);
    }
    disclaimerRoots_.clear();
}

std::shared_ptr<LegalDisclaimerManager> CompositeSettings::legalDisclaimerManagerCovering(const ViewData& node)
{
    return legalDisclaimerManager(node, legalDisclaimerManagers());
}

std::shared_ptr<LegalDisclaimerManager> CompositeSettings::legalDisclaimerManager(const foundation::UUID& id)
{
    for (const auto& [root, manager] : legalDisclaimerManagers()) {
        if (manager->id() == id)
            return manager;
    }
    return nullptr;
}

std::shared_ptr<LegalDisclaimerManager> CompositeSettings::legalDisclaimerManager(
    const ViewData& node, const std::map<foundation::UUID, std::shared_ptr<LegalDisclaimerManager>>& registry)
{
    const auto& identifier = node.identifier();
    for (const auto& [root, manager] : registry) {
        if (manager->allViewDataIDs().contains(identifier))
            return manager;
    }
    return nullptr;
}

} // namespace vitrane::ui
