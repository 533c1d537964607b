#include "app/folders/AppFolder.h"

#include <string>

#include "app/daemon/QVADemodManager.h"
#include "app/folders/PackageLookup.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/folders/StandardFolders.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

std::string_view subPath(AppFolder folder)
{
    switch (folder) {
    case AppFolder::packages:
        return "packages";
    case AppFolder::packagesBackup:
        return "packages-backup";
    case AppFolder::packagesStaging:
        return "packages-staging";
    case AppFolder::logs:
        return "logs";
    case AppFolder::logsEvents:
        return "logs/events";
    case AppFolder::logsAnalytics:
        return "logs/analytics";
    case AppFolder::logsFlushed:
        return "logs/flushed";
    case AppFolder::logsSystemError:
        return "logs/systemerror";
    case AppFolder::logsSysreport:
        return "logs/sysreport";
    case AppFolder::videos:
        return "videos";
    case AppFolder::videosCurrent:
        return "videos/current";
    case AppFolder::videosFallback:
        return "videos/fallback";
    case AppFolder::previews:
        return "previews";
    case AppFolder::bridge:
        return "bridge";
    case AppFolder::testPackage:
        return "testPackage";
    }
    return "";
}

fs::path vitraneURL(AppFolder folder, bool inCaches)
{
    if (inCaches)
        return platform::cachesFolder() / subPath(folder);
    return vitraneURL(folder, inCaches, *QVADemodManager::sharedManager());
}

fs::path vitraneURL(AppFolder folder, bool inCaches, DemodInterface& demod)
{
    if (inCaches)
        return platform::cachesFolder() / subPath(folder);
    fs::path base = platform::documentsFolder() / persistentDataFolderName;
    if (demod.isManaged()) {
        auto dataFolder = demod.getAppDataFolderPath();
        if (dataFolder.isSuccess())
            base = dataFolder.value();
        else
            Log::error([&] { return "demod.persistanceAppDataDir failed: " + description(dataFolder.error()); });
    }
    return base / subPath(folder);
}

std::optional<fs::path> installedPackageURL()
{
    return installedPackageIn(vitraneURL(AppFolder::packages));
}

std::optional<fs::path> legacyInstalledPackageURL()
{
    return installedPackageIn(platform::documentsFolder() / "packages");
}

std::optional<fs::path> testPackageURL()
{
    auto address = platform::UserDefaults::standard()->stringForKey(std::string(testPackageDefaultsKey));
    if (!address)
        return std::nullopt;
    return unzippedTestPackage(*address, vitraneURL(AppFolder::testPackage));
}

} // namespace vitrane::app
