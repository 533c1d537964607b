#include "content/builder/PackageEditing.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "content/components/Component.h"
#include "content/files/PackageFiles.h"
#include "content/package/PackageAssets.h"
#include "content/package/PackagePages.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "viewengine/actions/ContentActionStore.h"

namespace vitrane::core {

namespace fs = std::filesystem;

foundation::Future<Package::Done> setStatus(Package& package, PackageStatus status)
{
    return foundation::Future<Package::Done>::run(
        foundation::Dispatch::main, [self = package.shared_from_this(), status] {
            self->assignStatus(status);
            return Package::Done{};
        });
}

void removePage(
    std::vector<std::shared_ptr<Page>>& pages, std::vector<foundation::UUID>& pageIdentifiers, const Page& removed)
{
    const auto identifier = removed.identifier();
    std::erase_if(pages, [&](const auto& page) { return page->identifier() == identifier; });
    pageIdentifiers = sortedIdentifiers(pages);
}

void removePage(Package& package, const Page& page)
{
    removePage(package.pages_, package.pageIdentifiers, page);
}

void loadAssets(Package& package, const fs::path& packageFolder)
{
    package.assets = scanAssets(packageFolder / package.manifest.assetsDirectoryName());
}

std::optional<fs::path> websitesURL(const Package& package)
{
    if (!package.url)
        return std::nullopt;
    return *package.url / package.manifest.packageWebsitesName();
}

bool isEquivalent(const PackageSettings& settings, const PackageSettings& other)
{
    return settings.sameSettings(other, false);
}

bool isEqual(Package& package, Package& other, bool comparePages)
{
    const auto sameActions = [&] {
        const auto& mine = package.contentActionStore;
        const auto& theirs = other.contentActionStore;
        if (!mine || !theirs)
            return mine == theirs;
        return *mine == *theirs;
    };
    if (comparePages) {
        if (!(*package.settings() == *other.settings()))
            return false;
        if (package.locallySourcedData() != other.locallySourcedData())
            return false;
        if (package.status() != other.status() || package.pendingPackageStatus != other.pendingPackageStatus)
            return false;
        if (package.pages().size() != other.pages().size())
            return false;
        for (std::size_t index = 0; index < package.pages().size(); ++index) {
            if (!package.pages()[index]->isEqual(*other.pages()[index], true))
                return false;
        }
        return sameActions() && package.manifest == other.manifest;
    }
    const bool bothLocal = package.status() == Package::Status::local && other.status() == Package::Status::local;
    if (bothLocal ? !isEquivalent(*package.settings(), *other.settings()) : !(*package.settings() == *other.settings()))
        return false;
    if (!bothLocal) {
        if (package.locallySourcedData() != other.locallySourcedData())
            return false;
        if (package.status() != other.status() || package.pendingPackageStatus != other.pendingPackageStatus)
            return false;
    }
    if (!(package.manifest == other.manifest) || !sameActions())
        return false;
    std::vector<foundation::UUID> mine;
    std::vector<foundation::UUID> theirs;
    for (const auto& page : package.pages())
        mine.push_back(page->identifier());
    for (const auto& page : other.pages())
        theirs.push_back(page->identifier());
    return mine == theirs;
}

Package::Failure replaceContentFolders(Package& package, const fs::path& source)
{
    if (!package.url)
        return std::nullopt;
    const auto& folder = *package.url;
    // The content held stays what the old folder had: locales not read yet are read before it goes.
    package.contentDataForAllLocales();
    constexpr std::array<std::string_view, 3> names
        = {PackageFileNames::contentData, PackageFileNames::assets, PackageFileNames::websites};

    // Everything is checked before anything moves, so a missing folder changes nothing.
    for (const auto name : names) {
        for (const auto& path : {source / name, folder / name}) {
            std::error_code error;
            if (fs::symlink_status(path, error).type() == fs::file_type::not_found || error)
                return foundation::AnyError(error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }

    const auto tag = foundation::UUID::random().uuidString();
    const auto incoming
        = [&](std::string_view name) { return folder / ("." + std::string(name) + ".incoming-" + tag); };
    const auto outgoing = [&](std::string_view name) { return folder / ("." + std::string(name) + ".old-" + tag); };
    // Undoes the renames done so far, latest first.
    std::vector<std::pair<fs::path, fs::path>> done;
    const auto undo = [&] {
        for (auto step = done.rbegin(); step != done.rend(); ++step) {
            std::error_code ignored;
            fs::rename(step->second, step->first, ignored);
        }
    };
    const auto move = [&](const fs::path& from, const fs::path& to) -> Package::Failure {
        std::error_code error;
        fs::rename(from, to, error);
        if (error) {
            undo();
            return foundation::AnyError(error);
        }
        done.emplace_back(from, to);
        return std::nullopt;
    };

    for (const auto name : names) {
        if (auto failure = move(source / name, incoming(name)))
            return failure;
    }
    for (const auto name : names) {
        if (auto failure = move(folder / name, outgoing(name)))
            return failure;
        if (auto failure = move(incoming(name), folder / name))
            return failure;
    }
    for (const auto name : names) {
        std::error_code error;
        fs::remove_all(outgoing(name), error);
        if (error)
            foundation::logging::Log::error(
                [&] { return "The replaced folder " + outgoing(name).string() + " stays: " + error.message(); });
    }

    package.assets = scanAssets(folder / package.manifest.assetsDirectoryName());
    if (const auto content = package.contentData(package.currentLocale())) {
        for (auto& [key, value] : Package::stringsFromContent(content->contentDataDictionaries))
            package.strings.try_emplace(key, std::move(value));
    }
    return std::nullopt;
}

} // namespace vitrane::core
