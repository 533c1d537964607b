#include "storefinder/core/AppInstallInformationManager.h"

#include "foundation/coding/Coding.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/identity/AppIdentity.h"
#include "platform/time/Clock.h"

namespace vendrel {
namespace {

constexpr const char* kVersionKey = "CFBundleShortVersionString";
constexpr const char* kBuildKey = "CFBundleVersion";

// The record's "date" is a number of seconds since 2001, the platform coder's default form.
constexpr foundation::coding::DateStrategy kDates = foundation::coding::DateStrategy::secondsSinceReferenceDate;

std::string text(const std::optional<Bundle::InfoDictionary>& dictionary, const char* key)
{
    if (!dictionary) {
        return "";
    }
    auto found = dictionary->find(key);
    if (found == dictionary->end() || !found->second.string()) {
        return "";
    }
    return *found->second.string();
}

} // namespace

Bundle Bundle::main()
{
    return Bundle([] {
        auto identity = platform::AppIdentity::current();
        return std::optional<InfoDictionary>(
            InfoDictionary{{kVersionKey, identity.version}, {kBuildKey, identity.build}});
    });
}

Bundle Bundle::withInfoDictionary(std::optional<InfoDictionary> dictionary)
{
    return Bundle([dictionary = std::move(dictionary)] { return dictionary; });
}

const foundation::coding::RecordCoding<AppInstallInformationManager::AppInstallDetails>&
AppInstallInformationManager::AppInstallDetails::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AppInstallDetails> table(required("version", &AppInstallDetails::version),
        required("build", &AppInstallDetails::build), required("date", &AppInstallDetails::date));
    return table;
}

AppInstallInformationManager::AppInstallInformationManager(
    std::shared_ptr<platform::UserDefaults> defaults, Bundle bundle)
    : defaults_(std::move(defaults))
    , bundle_(std::move(bundle))
{
}

AppInstallInformationManager::AppInstallDetails AppInstallInformationManager::currentInstallDetails() const
{
    // Read once per key, as a bundle whose dictionary changes would be read.
    return {text(bundle_.infoDictionary(), kVersionKey), text(bundle_.infoDictionary(), kBuildKey),
        platform::Clock::current().now()};
}

std::optional<AppInstallInformationManager::AppInstallDetails> AppInstallInformationManager::storedDetails(
    const platform::DefaultsValue::Data& data) const
{
    std::string_view json(reinterpret_cast<const char*>(data.data()), data.size());
    return foundation::coding::decode<AppInstallDetails>(json, {.dates = kDates}).successValue();
}

AppInstallInformationManager::AppInstall AppInstallInformationManager::checkAppInstall() const
{
    auto data = defaults_->dataForKey(previouslyInstalledBuildKey_);
    if (!data) {
        saveCurrentInstallDetails();
        return AppInstall::newInstall;
    }
    auto stored = storedDetails(*data);
    if (!stored) {
        return AppInstall::existingBuild;
    }
    auto current = currentInstallDetails();
    if (stored->version != current.version) {
        saveCurrentInstallDetails();
        return AppInstall::updatedVersion;
    }
    if (stored->build != current.build) {
        saveCurrentInstallDetails();
        return AppInstall::updatedBuild;
    }
    return AppInstall::existingBuild;
}

std::optional<AppInstallInformationManager::AppInstallDetails>
AppInstallInformationManager::previouslyInstalledDetails() const
{
    auto data = defaults_->dataForKey(previouslyInstalledBuildKey_);
    if (!data) {
        saveCurrentInstallDetails();
        data = defaults_->dataForKey(previouslyInstalledBuildKey_);
        if (!data) {
            return std::nullopt;
        }
    }
    return storedDetails(*data);
}

void AppInstallInformationManager::recordLaunchTime() const
{
    defaults_->set(launchTimeKey_, platform::DefaultsValue::Date(platform::Clock::current().now()));
}

std::chrono::system_clock::time_point AppInstallInformationManager::launchTime() const
{
    auto stored = defaults_->dateForKey(launchTimeKey_);
    return stored ? *stored : platform::Clock::current().now();
}

void AppInstallInformationManager::saveCurrentInstallDetails() const
{
    auto json = foundation::coding::encode(currentInstallDetails(), {.dates = kDates});
    if (json.isFailure()) {
        return; // nothing to store; the next launch counts as a new install again
    }
    const auto& text = json.value();
    defaults_->set(previouslyInstalledBuildKey_, platform::DefaultsValue::Data(text.begin(), text.end()));
}

} // namespace vendrel
