#include "content/package/PackageSettings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "content/model/NullAsDefault.h"
#include "content/package/AllowedOrientationCoder.h"
#include "content/package/PackageReferenceData.h"
#include "content/support/AttachmentManager.h"
#include "foundation/coding/Coding.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "viewengine/style/StyleManager.h"

namespace vitrane::core {

namespace {

// "Motion dismisses the screensaver" is on unless a file turns it off: null reads as on.
struct NullAsTrue {
    static bool decode(const boost::json::value& json, bool& out, foundation::coding::Decoder& decoder)
    {
        if (json.is_null()) {
            out = true;
            return true;
        }
        return foundation::coding::Coder<bool>::decode(json, out, decoder);
    }
    static bool encode(bool value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::Coder<bool>::encode(value, out, encoder);
    }
};

// The parts of a device code between its dots; empty parts are dropped.
std::vector<std::string_view> codeParts(std::string_view code)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= code.size()) {
        const auto dot = code.find('.', start);
        const auto end = dot == std::string_view::npos ? code.size() : dot;
        if (end > start)
            parts.push_back(code.substr(start, end - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

std::string attachmentDescription(const Attachment& attachment)
{
    return "Attachment(id: " + foundation::toCodingString(attachment.id) + ", displayName: " + attachment.displayName
        + ", location: " + attachment.location.string() + ")";
}

} // namespace

// The outcome of the style-sheet loads, which may finish after the settings are gone. Main thread.
struct PackageSettings::StyleLoad {
    std::optional<foundation::AnyError> error;

    // Reads the first "style.css" of the manager's list and installs it as the application's style
    // sheet; the outcome is recorded on the main queue, where the settings are read.
    static void start(std::shared_ptr<StyleLoad> load, std::shared_ptr<AttachmentManager> manager)
    {
        platform::DispatchQueue::global().async([load = std::move(load), manager = std::move(manager)] {
            manager->attachments().onComplete(foundation::asyncExecutor(platform::DispatchQueue::global()),
                [load](const std::vector<Attachment>& attachments) { loadFirstStyleSheet(load, attachments); });
        });
    }

    static void loadFirstStyleSheet(const std::shared_ptr<StyleLoad>& load, const std::vector<Attachment>& attachments)
    {
        const auto styleSheet = std::find_if(attachments.begin(), attachments.end(),
            [](const Attachment& attachment) { return attachment.displayName == styleSheetAttachmentName; });
        if (styleSheet == attachments.end())
            return;
        foundation::logging::Log::info([&] { return "CSS style file path: " + attachmentDescription(*styleSheet); });
        auto loaded = ui::StyleManager::loadStyleSheet(styleSheet->location);
        std::optional<foundation::AnyError> error;
        if (loaded.isFailure()) {
            error = foundation::AnyError(loaded.error());
            foundation::logging::Log::error(
                [&] { return "Failed to parse CSS Style file with error: " + loaded.error().description(); });
        }
        platform::DispatchQueue::main().async([load, error = std::move(error)] { load->error = error; });
    }
};

PackageSettings::PackageSettings()
    : countries_(this, {Country::unitedStates()})
    , attachments_(this, AttachmentManager::make())
    , styleLoad_(std::make_shared<StyleLoad>())
{
}

PackageSettings::~PackageSettings() = default;

void PackageSettings::setPackageName(std::string name)
{
    packageName_.set(std::move(name));
    if (packageName_.get().empty())
        packageName_.set(defaultPackageName);
}

void PackageSettings::storeCountries(std::vector<Country> countries)
{
    countries_.set(std::move(countries));
    std::vector<std::string> codes;
    codes.reserve(countries_.get().size());
    for (const auto& country : countries_.get())
        codes.push_back(country.countryCode2L);
    countryCodes_.set(std::move(codes));
}

void PackageSettings::setCountries(std::vector<Country> countries)
{
    storeCountries(std::move(countries));
    const auto& served = countries_.get();
    FontOverrides kept;
    for (const auto& model : fontOverrideModels_.get()) {
        if (!model)
            continue;
        if (std::find(served.begin(), served.end(), model->country()) == served.end()) {
            model->resetFontFamily();
            // An override whose country is still to be chosen stays.
            if (!(model->country() == Country::empty()))
                continue;
        }
        kept.push_back(model);
    }
    fontOverrideModels_.set(std::move(kept));
}

void PackageSettings::setProductFamilies(std::vector<DeviceType> families)
{
    productFamilies_.set(std::move(families));
    availableSubFamiliesForProductFamilies_.set({});
    for (const auto& family : productFamilies_.get()) {
        auto offered = PackageReferenceData::current()->subFamiliesOfUSFamily(family.name);
        if (offered.empty())
            continue;
        availableSubFamiliesForProductFamilies_.modify([&](std::vector<DeviceType>& available) {
            available.insert(
                available.end(), std::make_move_iterator(offered.begin()), std::make_move_iterator(offered.end()));
        });
    }
}

void PackageSettings::setQuelmProject(Project project)
{
    quelmProject_.set(project ? std::move(project) : QuelmProject::empty());
}

void PackageSettings::setAttachments(std::shared_ptr<AttachmentManager> attachments)
{
    attachments_.set(attachments ? std::move(attachments) : AttachmentManager::make());
    attachmentsDidChange();
}

void PackageSettings::attachmentsDidChange()
{
    StyleLoad::start(styleLoad_, attachments_.get());
}

const std::optional<foundation::AnyError>& PackageSettings::stylesAttachmentParsingError() const
{
    return styleLoad_->error;
}

void PackageSettings::setStylesAttachmentParsingError(std::optional<foundation::AnyError> error)
{
    styleLoad_->error = std::move(error);
}

AllowedOrientation PackageSettings::defaultAllowedOrientation() const
{
    return vitrane::core::defaultAllowedOrientation(experienceType());
}

std::vector<std::string> PackageSettings::styleIdentifiers(const std::filesystem::path& styleSheet)
{
    std::ifstream file(styleSheet, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad())
        return {};
    const std::string text = contents.str();
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (true) {
        const auto close = text.find('}', start);
        const std::string_view block
            = std::string_view(text).substr(start, close == std::string::npos ? std::string::npos : close - start);
        const auto firstWord = block.substr(0, block.find(' '));
        if (const auto hash = firstWord.find('#'); hash != std::string_view::npos)
            identifiers.emplace_back(firstWord.substr(hash + 1));
        if (close == std::string::npos)
            break;
        start = close + 1;
    }
    return identifiers;
}

void PackageSettings::refreshQuelmProject()
{
    auto project = PackageReferenceData::current()->quelmProject(quelmProject()->id());
    if (!project)
        return;
    // The observable fields change on the main thread; there, waiting for it would never end.
    if (platform::DispatchQueue::isMainThread()) {
        setQuelmProject(std::move(project));
        return;
    }
    platform::DispatchQueue::main().sync([&] { setQuelmProject(std::move(project)); });
}

PackageSettings::UniqueTargetDeviceInfo PackageSettings::uniqueTargetDeviceInfo() const
{
    UniqueTargetDeviceInfo info;
    for (const auto& subFamily : productSubFamilies()) {
        info.includedDevices.insert(subFamily);
        const auto parts = codeParts(subFamily.code);
        if (!parts.empty())
            info.excludedFamilies.emplace(parts.front());
    }
    for (const auto& family : productFamilies()) {
        if (!info.excludedFamilies.contains(family.code))
            info.includedDevices.insert(family);
    }
    return info;
}

void PackageSettings::updateAttractLoopsMap(const std::vector<std::string>& zmmDeviceTypes)
{
    const auto info = uniqueTargetDeviceInfo();
    for (const auto& device : info.includedDevices) {
        if (attractLoopsMap().contains(device) || zmmDeviceTypes.empty())
            continue;
        auto chosen = std::find_if(zmmDeviceTypes.begin(), zmmDeviceTypes.end(),
            [&](const std::string& offered) { return offered.find(device.name) != std::string::npos; });
        if (chosen == zmmDeviceTypes.end())
            chosen = zmmDeviceTypes.begin();
        attractLoopsMap_.modify([&](AttractLoopsMap& map) { map[device] = AttractLoop::deviceType(*chosen); });
    }
    for (const auto& family : info.excludedFamilies) {
        const auto& map = attractLoopsMap();
        const auto entry
            = std::find_if(map.begin(), map.end(), [&](const auto& element) { return element.first.code == family; });
        if (entry == map.end())
            continue;
        const auto key = entry->first;
        attractLoopsMap_.modify([&](AttractLoopsMap& changed) { changed.erase(key); });
    }
}

std::optional<AttractLoop> PackageSettings::attractLoop(const std::string& deviceCode) const
{
    const auto& map = attractLoopsMap();
    const auto entryOf = [&](std::string_view code) -> std::optional<AttractLoop> {
        const auto entry
            = std::find_if(map.begin(), map.end(), [&](const auto& element) { return element.first.code == code; });
        return entry == map.end() ? std::nullopt : std::optional(entry->second);
    };
    if (auto own = entryOf(deviceCode))
        return own;
    const auto parts = codeParts(deviceCode);
    if (parts.size() < 2)
        return std::nullopt;
    return entryOf(parts.front());
}

bool PackageSettings::hasAttractLoopsForAllTargetDevices() const
{
    const auto& map = attractLoopsMap();
    const auto hasEntry = [&](std::string_view code) {
        return std::any_of(map.begin(), map.end(), [&](const auto& element) { return element.first.code == code; });
    };
    for (const auto& device : uniqueTargetDeviceInfo().includedDevices) {
        if (hasEntry(device.code))
            continue;
        const auto parts = codeParts(device.code);
        if (parts.size() >= 2 && hasEntry(parts.front()))
            continue;
        return false;
    }
    return true;
}

bool PackageSettings::sameSettings(const PackageSettings& other, bool includingProject) const
{
    const auto sameFontOverrides = [&] {
        const auto& a = fontOverrideModels();
        const auto& b = other.fontOverrideModels();
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const auto& x, const auto& y) { return x && y ? *x == *y : x == y; });
    };
    if (packageName() != other.packageName() || description() != other.description()
        || packageType() != other.packageType() || countries() != other.countries()
        || currentUser() != other.currentUser() || landingPage() != other.landingPage()
        || interstitialPage() != other.interstitialPage() || screensaverOverlayPage() != other.screensaverOverlayPage())
        return false;
    if (includingProject && (!(*quelmProject() == *other.quelmProject()) || quelmProduct() != other.quelmProduct()))
        return false;
    if (productSubFamilies() != other.productSubFamilies())
        return false;
    if (includingProject
        && (productFamilies() != other.productFamilies() || contentClassFilters() != other.contentClassFilters()))
        return false;
    const auto& timers = *timerSettings();
    const auto& otherTimers = *other.timerSettings();
    return *timers.autoTimeoutTimer() == *otherTimers.autoTimeoutTimer()
        && *timers.visibleResetTimer() == *otherTimers.visibleResetTimer()
        && attractLoopsMap() == other.attractLoopsMap() && isPreAnnounce() == other.isPreAnnounce()
        && allowBackgroundAudio() == other.allowBackgroundAudio() && locksInKioskMode() == other.locksInKioskMode()
        && testsLocation() == other.testsLocation()
        && motionDismissesScreensaver() == other.motionDismissesScreensaver()
        && experienceType() == other.experienceType() && experiences() == other.experiences() && sameFontOverrides()
        && allowedOrientation() == other.allowedOrientation();
}

bool PackageSettings::operator==(const PackageSettings& other) const
{
    return sameSettings(other, true);
}

// The two halves of the settings' coding: the keys read and written as fields, and the keys whose
// fallback depends on another key, read after the fields in a fixed order.
struct PackageSettingsCoding {
    using Settings = PackageSettings;
    using Project = PackageSettings::Project;
    using AttractLoopsMap = PackageSettings::AttractLoopsMap;
    using Devices = std::vector<DeviceType>;

    static foundation::coding::RecordCoding<Settings> fields();
    // The dates, the project and product, the content classes, the timers and the orientation.
    static bool readDependentKeys(Settings& settings, foundation::coding::ObjectReader& reader);
};

foundation::coding::RecordCoding<PackageSettings> PackageSettingsCoding::fields()
{
    using namespace foundation::coding;
    // The keys read by readDependentKeys only write here.
    const auto writeOnly = [](auto get) {
        using Value = std::remove_cvref_t<std::invoke_result_t<decltype(get), const Settings&>>;
        return accessor<Settings>(std::move(get), [](Settings&, Value&&) {});
    };
    return RecordCoding<Settings>(
        // The name is stored as read, even empty.
        required("packageName",
            accessor<Settings>([](const Settings& settings) -> const std::string& { return settings.packageName(); },
                [](Settings& settings, std::string name) { settings.packageName_.set(std::move(name)); })),
        required("description", &Settings::description, &Settings::setDescription),
        required("packageType", &Settings::packageType, &Settings::setPackageType),
        // The font overrides are read as they are, not pruned by the countries read with them.
        required("countries",
            accessor<Settings>(
                [](const Settings& settings) -> const std::vector<Country>& { return settings.countries(); },
                [](Settings& settings, std::vector<Country> countries) {
                    settings.storeCountries(std::move(countries));
                })),
        lenient("created", &Settings::created, &Settings::setCreated),
        lenient("modified", &Settings::modified, &Settings::setModified),
        optional<NullAsDefault<std::int64_t>>("currentUser", &Settings::currentUser, &Settings::setCurrentUser),
        required("landingPage", &Settings::landingPage, &Settings::setLandingPage),
        required("interstitialPage", &Settings::interstitialPage, &Settings::setInterstitialPage),
        lenient("screensaverOverlayPage", &Settings::screensaverOverlayPage, &Settings::setScreensaverOverlayPage),
        lenient("quelmProject", writeOnly([](const Settings& settings) -> const Project& {
            return settings.quelmProject();
        })).writeOnly(),
        lenient("quelmProduct", writeOnly([](const Settings& settings) -> const std::string& {
            return settings.quelmProduct();
        })).writeOnly(),
        required("productSubFamilies", &Settings::productSubFamilies, &Settings::setProductSubFamilies),
        required("productFamilies", &Settings::productFamilies, &Settings::setProductFamilies),
        lenient("contentClassFilters", writeOnly([](const Settings& settings) -> const Devices& {
            return settings.contentClassFilters();
        })).writeOnly(),
        lenient("appTimeout", writeOnly([](const Settings& settings) {
            return settings.timerSettings()->autoTimeoutTimer()->timeoutTimeInSeconds();
        })).writeOnly(),
        lenient("usesVisibleResetTimer", writeOnly([](const Settings& settings) {
            return settings.timerSettings()->visibleResetTimer()->usesVisibleResetTimer();
        })).writeOnly(),
        lenient("visibleResetTimer", writeOnly([](const Settings& settings) {
            return settings.timerSettings()->visibleResetTimer()->resetTimeInSeconds();
        })).writeOnly(),
        lenient("visibleResetTimerPage", writeOnly([](const Settings& settings) {
            return settings.timerSettings()->visibleResetTimer()->page();
        })).writeOnly(),
        optional<NullAsDefault<AttractLoopsMap>>(
            "attractLoopsMap", &Settings::attractLoopsMap, &Settings::setAttractLoopsMap),
        optional<NullAsDefault<bool>>("isPreAnnounce", &Settings::isPreAnnounce, &Settings::setIsPreAnnounce),
        optional<NullAsDefault<bool>>(
            "allowBackgroundAudio", &Settings::allowBackgroundAudio, &Settings::setAllowBackgroundAudio),
        optional<NullAsDefault<bool>>("locksInKioskMode", &Settings::locksInKioskMode, &Settings::setLocksInKioskMode),
        optional("testsLocation", &Settings::testsLocation, &Settings::setTestsLocation).always(),
        optional<NullAsTrue>("motionDismissesScreensaver", &Settings::motionDismissesScreensaver,
            &Settings::setMotionDismissesScreensaver),
        optional<NullAsDefault<std::string>>("experienceType", &Settings::experienceType, &Settings::setExperienceType),
        optional<NullAsDefault<std::vector<Experience>>>(
            "experiences", &Settings::experiences, &Settings::setExperiences),
        lenient("fontOverrideModels", &Settings::fontOverrideModels, &Settings::setFontOverrideModels),
        lenient("allowedOrientation", writeOnly([](const Settings& settings) -> const AllowedOrientation& {
            return settings.allowedOrientation();
        })).writeOnly());
}

bool PackageSettingsCoding::readDependentKeys(Settings& settings, foundation::coding::ObjectReader& reader)
{
    const auto now = platform::Clock::current().now();
    if (!settings.created())
        settings.setCreated(now);
    if (!settings.modified())
        settings.setModified(now);
    // The project the file names, else the first the system knows; the product the file
    // names, else the project's first.
    if (auto project = reader.read<std::shared_ptr<QuelmProject>>("quelmProject")) {
        settings.setQuelmProject(std::move(*project));
    } else {
        const auto known = PackageReferenceData::current()->quelmProjects();
        settings.setQuelmProject(known.empty() ? QuelmProject::empty() : known.front());
    }
    if (auto product = reader.read<std::string>("quelmProduct")) {
        settings.setQuelmProduct(std::move(*product));
    } else {
        const auto& products = settings.quelmProject()->products();
        settings.setQuelmProduct(products.empty() ? std::string() : products.front());
    }
    if (auto filters = reader.read<Devices>("contentClassFilters"))
        settings.setContentClassFilters(std::move(*filters));
    else if (!settings.productFamilies().empty())
        settings.setContentClassFilters({settings.productFamilies().front()});
    // The inactive time follows from the keys read; the settings announce themselves
    // ready as an assignment does.
    auto timers = settings.timers_.decode(reader.object());
    if (timers.isFailure()) {
        const auto& error = timers.error();
        reader.decoder().fail(error.kind, error.debugDescription);
        if (!error.codingPath.empty())
            reader.decoder().failedAt(error.codingPath);
        return false;
    }
    settings.setAllowedOrientation(
        reader.read<AllowedOrientation>("allowedOrientation").value_or(settings.defaultAllowedOrientation()));
    return true;
}

const foundation::coding::RecordCoding<PackageSettings>& PackageSettings::coding()
{
    static const auto table = PackageSettingsCoding::fields().afterDecoding(&PackageSettingsCoding::readDependentKeys);
    return table;
}

} // namespace vitrane::core
