#include "app/settings/SettingsZudContentData.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/battery/InternalBattery.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/location/LocationManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/server/StoreEndpoints.h"
#include "app/session/Session.h"
#include "app/settings/SettingsContentDisplay.h"
#include "app/shell/RootViewController.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/files/FileExtension.h"
#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/PackageSettings.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/folders/StandardFolders.h"
#include "platform/location/Location.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;
using vitrane::core::Country;
using vitrane::core::Store;

namespace {

// Whether the system's user database has an entry for the account running the program.
bool currentUserHasEntry()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return status == 0 && found != nullptr;
    }
}

std::string describeFileError(const std::error_code& error, const fs::path& path)
{
    return error.message() + ": " + path.string();
}

std::optional<std::string> readFile(const fs::path& path, std::error_code& error)
{
    errno = 0;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = std::error_code(errno ? errno : EIO, std::generic_category());
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    if (stream.bad()) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    return std::move(bytes).str();
}

} // namespace

std::optional<SettingsZudContentData::PackageDetails> SettingsZudContentData::PackageDetails::of(
    const core::Package& package)
{
    if (!package.url)
        return std::nullopt;
    const auto& settings = package.settings();
    return PackageDetails{settings ? settings->packageName() : std::string(), *package.url, package.identifier()};
}

std::shared_ptr<SettingsZudContentData> SettingsZudContentData::make(
    std::shared_ptr<Lifecycle> lifecycle, Collaborators collaborators)
{
    auto data = std::shared_ptr<SettingsZudContentData>(
        new SettingsZudContentData(std::move(lifecycle), std::move(collaborators)));
    data->loadInstalledPackage();
    return data;
}

SettingsZudContentData::SettingsZudContentData(std::shared_ptr<Lifecycle> lifecycle, Collaborators collaborators)
    : lifecycle_(std::move(lifecycle))
    , session_(lifecycle_ ? lifecycle_->session() : nullptr)
    , collaborators_(std::move(collaborators))
    , self_(std::make_shared<SettingsZudContentData*>(this))
{
    storeWatch_ = selectedStore.watch(self_, [](const std::shared_ptr<void>& self) {
        (*static_cast<SettingsZudContentData**>(self.get()))->selectedStoreDidChange();
    });
}

SettingsZudContentData::~SettingsZudContentData()
{
    storeWatch_.cancel();
}

std::shared_ptr<vitrane::core::NetworkRequestManager> SettingsZudContentData::networkManager() const
{
    return lifecycle_ ? lifecycle_->networkManager() : nullptr;
}

std::shared_ptr<SettingsContentDisplay> SettingsZudContentData::display() const
{
    if (collaborators_.display)
        return collaborators_.display;
    if (!lifecycle_)
        return nullptr;
    return SettingsContentDisplay::over(std::dynamic_pointer_cast<RootViewController>(lifecycle_->rootViewController()));
}

fs::path SettingsZudContentData::previewsFolder() const
{
    return collaborators_.previewsRoot.value_or(platform::documentsFolder()) / previewsFolderName;
}

// --- Regions and stores

void SettingsZudContentData::selectedStoreDidChange()
{
    if (!session_ || !session_->userDefaults())
        return;
    auto& defaults = *session_->userDefaults();
    if (const auto& store = selectedStore.get())
        defaults.set(std::string(storeNumberKey), store->storeNumber);
    else
        defaults.removeObject(std::string(storeNumberKey));
}

void SettingsZudContentData::loadRegions()
{
    const auto manager = networkManager();
    const auto endpoint = endpoints::countries();
    loadingRegions = true;
    if (!manager) {
        loadingRegions = false;
        return;
    }
    // The answer arrives on the response queue; the lists belong to the main thread.
    manager->request<std::vector<Country>>(endpoint, vitrane::core::networkResponseHandlerQueue(),
        foundation::coding::DecodeOptions{}, false, nullptr,
        std::function<void(std::optional<std::vector<Country>>)>(
            [weak = weak_from_this()](std::optional<std::vector<Country>> answer) {
                platform::DispatchQueue::main().async([weak, answer = std::move(answer)]() mutable {
                    const auto self = weak.lock();
                    if (!self)
                        return;
                    if (answer) {
                        // The server's first region is the one preselected, whatever the order shown.
                        auto first = answer->empty() ? std::optional<Country>() : answer->front();
                        auto sorted = std::move(*answer);
                        std::stable_sort(sorted.begin(), sorted.end(),
                            [](const Country& a, const Country& b) { return a.countryName < b.countryName; });
                        self->regions = std::move(sorted);
                        self->selectedRegion = std::move(first);
                    }
                    self->loadingRegions = false;
                });
            }));
}

void SettingsZudContentData::loadStores()
{
    const auto region = selectedRegion.get();
    if (!region || !stores.get().empty())
        return;
    if (session_)
        session_->selectedCountry = region;
    loadingStores = true;
    const auto manager = networkManager();
    if (!manager) {
        loadingStores = false;
        return;
    }
    std::optional<platform::Coordinate> location;
    if (collaborators_.currentLocation)
        location = collaborators_.currentLocation();
    else if (lifecycle_ && lifecycle_->locationManager()) {
        if (const auto& current = lifecycle_->locationManager()->currentLocation())
            location = current->coordinate;
    }
    manager->request<std::vector<Store>>(endpoints::stores(*region, location),
        vitrane::core::networkResponseHandlerQueue(), foundation::coding::DecodeOptions{}, false, nullptr,
        std::function<void(std::optional<std::vector<Store>>)>(
            [weak = weak_from_this()](std::optional<std::vector<Store>> answer) {
                platform::DispatchQueue::main().async([weak, answer = std::move(answer)]() mutable {
                    const auto self = weak.lock();
                    if (!self)
                        return;
                    if (answer) {
                        auto sorted = std::move(*answer);
                        // Numbers compare as text: "1000" before "999".
                        std::stable_sort(sorted.begin(), sorted.end(),
                            [](const Store& a, const Store& b) { return a.storeNumber < b.storeNumber; });
                        auto first = sorted.empty() ? std::optional<Store>() : sorted.front();
                        self->stores = std::move(sorted);
                        self->selectedStore = std::move(first);
                    }
                    self->loadingStores = false;
                });
            }));
}

bool SettingsZudContentData::canSyncPlanogram()
{
    if (!selectedRegion.get() || !selectedStore.get())
        return false;
    const auto battery
        = collaborators_.makeBattery ? collaborators_.makeBattery() : std::make_unique<battery::InternalBattery>();
    if (!battery)
        return false;
    const auto information = battery->fetchBatteryInformation();
    return information && information->acPowered.value_or(false);
}

// --- The installed package

void SettingsZudContentData::closeDocument(
    SettingsContentDisplay& display, const std::shared_ptr<SettingsContentDocument>& document)
{
    display.clearDocumentViewController();
    display.removeDocumentViewControllers();
    display.clearCurrentDocument();
    document->close();
}

void SettingsZudContentData::loadInstalledPackage()
{
    platform::DispatchQueue::main().async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto display = self->display();
        const auto document = display ? display->currentDocument() : nullptr;
        const auto package = document ? document->package() : nullptr;
        self->installedPackage = package ? PackageDetails::of(*package) : std::nullopt;
    });
}

void SettingsZudContentData::removeDemoContent()
{
    platform::NotificationCenter::defaultCenter().post(std::string(demoContentChangedNotification));
    const auto display = this->display();
    const auto document = display ? display->currentDocument() : nullptr;
    if (!document)
        return;
    const auto package = document->package();
    if (!package || !package->url)
        return;
    platform::DispatchQueue::main().async(
        [weak = weak_from_this(), display, document, folder = *package->url] {
            const auto self = weak.lock();
            if (!self)
                return;
            self->closeDocument(*display, document);
            platform::DispatchQueue::global().async([weak, folder] {
                std::error_code error;
                fs::remove_all(folder, error);
                platform::DispatchQueue::main().async([weak, folder, error] {
                    if (error) {
                        Log::error(describeFileError(error, folder));
                        return;
                    }
                    if (const auto self = weak.lock()) {
                        self->loadInstalledPackage();
                        self->loadPreviews();
                    }
                });
            });
        });
}

// --- Builder previews

void SettingsZudContentData::loadPreviews(std::function<void()> done)
{
    platform::DispatchQueue::global().async([weak = weak_from_this(), folder = previewsFolder(),
                                                done = std::move(done)]() mutable {
        const auto finish = [&done] {
            if (done)
                platform::DispatchQueue::main().async(std::move(done));
        };
        if (!currentUserHasEntry())
            return finish();
        std::vector<fs::path> entries;
        std::error_code error;
        fs::directory_iterator listing(folder, error);
        for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
            const auto name = listing->path().filename().string();
            if (!name.empty() && name.front() != '.')
                entries.push_back(listing->path());
        }
        if (error) {
            Log::error(describeFileError(error, folder));
            return finish();
        }
        auto summaries = buildPackageDetailSummaries(entries);
        platform::DispatchQueue::main().async(
            [weak, summaries = std::move(summaries), done = std::move(done)]() mutable {
                if (const auto self = weak.lock()) {
                    self->previouslyPreviewedPackages = summaries.empty()
                        ? std::nullopt
                        : std::optional<std::vector<PackageDetails>>(std::move(summaries));
                }
                if (done)
                    done();
            });
    });
}

std::vector<SettingsZudContentData::PackageDetails> SettingsZudContentData::buildPackageDetailSummaries(
    const std::vector<fs::path>& urls)
{
    std::vector<std::pair<fs::path, fs::file_time_type>> dated;
    dated.reserve(urls.size());
    for (const auto& url : urls) {
        std::error_code error;
        auto time = fs::last_write_time(url, error);
        // Unreadable times count as the distant past: such entries come last.
        dated.emplace_back(url, error ? fs::file_time_type::min() : time);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    static const std::string extension = "." + std::string(vitrane::core::FileExtension::qvpkg);
    std::vector<PackageDetails> found;
    for (const auto& [url, time] : dated) {
        (void)time;
        if (url.extension().string() != extension)
            continue;
        auto name = url.filename().string();
        for (auto at = name.find(extension); at != std::string::npos; at = name.find(extension, at))
            name.erase(at, extension.size());
        const auto id = foundation::UUID::fromString(name);
        if (!id)
            continue;
        const auto settingsFile = url / vitrane::core::PackageFileNames::settings;
        std::error_code error;
        if (!fs::exists(settingsFile, error))
            continue;
        const auto bytes = readFile(settingsFile, error);
        if (!bytes) {
            Log::error(describeFileError(error, settingsFile));
            continue;
        }
        auto settings = vitrane::core::decodeJSON<std::shared_ptr<vitrane::core::PackageSettings>>(*bytes);
        if (settings.isFailure() || !settings.value()) {
            Log::error((settings.isFailure() ? settings.error().description() : std::string("no settings")) + ": "
                + settingsFile.string());
            continue;
        }
        found.push_back(PackageDetails{settings.value()->packageName(), url, *id});
    }
    return found;
}

void SettingsZudContentData::deleteDemoPreviewContent(const PackageDetails& preview)
{
    std::error_code error;
    fs::remove_all(preview.url, error);
    if (error) {
        Log::error(describeFileError(error, preview.url));
        return;
    }
    platform::DispatchQueue::main().async([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->loadPreviews();
    });
}

void SettingsZudContentData::loadPreview(const PackageDetails& preview)
{
    platform::NotificationCenter::defaultCenter().post(std::string(demoContentChangedNotification));
    // One main-queue turn: the mode flag is read on the main thread, so it is set there too,
    // before the loader starts.
    platform::DispatchQueue::main().async([weak = weak_from_this(), preview] {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto display = self->display();
        if (const auto document = display ? display->currentDocument() : nullptr) {
            self->closeDocument(*display, document);
            platform::DispatchQueue::main().async([weak] {
                if (const auto self = weak.lock())
                    self->installedPackage = std::nullopt;
            });
        }
        if (!self->lifecycle_)
            return;
        self->lifecycle_->mode().builderPreviewEntered();
        if (const auto& loader = self->lifecycle_->builderPackageLoader())
            loader->load(preview.id, preview.url, self->lifecycle_, {});
    });
}

} // namespace vitrane::app
