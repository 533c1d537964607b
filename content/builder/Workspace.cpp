#include "content/builder/Workspace.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <glib.h>
#include <sys/stat.h>

#include "foundation/utilities/UUID.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/identity/AppIdentity.h"
#include "platform/support/AtomicFile.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view markerText
    = "This folder is a workspace of VitraneApp. Cleaning up the workspace removes it with everything in it.\n";

void sendWorkspaceError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

std::optional<fs::path> environmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value || value[0] != '/')
        return std::nullopt;
    return fs::path(value);
}

// The user's cache folder as the XDG rules give it, read from the environment each time.
std::optional<fs::path> cacheFolder()
{
    if (auto folder = environmentFolder("XDG_CACHE_HOME"))
        return folder;
    if (auto home = environmentFolder("HOME"))
        return *home / ".cache";
    return std::nullopt;
}

fs::path temporaryFolder()
{
    std::error_code error;
    auto folder = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : folder;
}

std::optional<dev_t> deviceOf(const fs::path& path)
{
    struct stat information { };
    if (::stat(path.c_str(), &information) != 0)
        return std::nullopt;
    return information.st_dev;
}

// A fresh folder on the file system of the documents folder: in the temporary folder when that
// is on the same file system, else hidden inside the documents folder itself.
std::optional<fs::path> freshFolderBesideDocuments()
{
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (!documents)
        return std::nullopt;
    const auto device = deviceOf(documents);
    if (!device)
        return std::nullopt;
    const auto temporary = temporaryFolder();
    const auto parent = deviceOf(temporary) == device ? temporary : fs::path(documents);
    const auto name = parent == temporary ? "vitrane-workspace-XXXXXX" : ".vitrane-workspace-XXXXXX";
    std::string pattern = (parent / name).string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

bool isMarked(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(folder / Workspace::markerFileName, error));
}

// A folder set-up may claim: nothing there yet, an empty folder, or one it marked before.
bool isClaimable(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error))
        return !error;
    return fs::is_directory(folder, error) && (fs::is_empty(folder, error) || isMarked(folder));
}

bool isProtectedFolder(const fs::path& folder)
{
    std::error_code error;
    const auto canonical = fs::canonical(folder, error);
    if (error)
        return false;
    if (canonical == canonical.root_path())
        return true;
    for (const auto& home : {fs::path(g_get_home_dir()), environmentFolder("HOME").value_or(fs::path())}) {
        if (!home.empty() && fs::equivalent(canonical, home, error))
            return true;
    }
    return false;
}

} // namespace

Workspace::Workspace(fs::path url)
    : url_(std::move(url))
{
}

Workspace::~Workspace() = default;

Workspace& Workspace::shared()
{
    static Workspace& workspace = []() -> Workspace& {
        static Workspace made(resolveURL());
        made.setup();
        return made;
    }();
    return workspace;
}

fs::path Workspace::resolveURL()
{
    if (const auto configured = platform::UserDefaults::standard()->stringForKey(std::string(directoryDefaultsKey));
        configured && !configured->empty()) {
        std::error_code error;
        if (fs::exists(*configured, error))
            return fs::path(*configured);
    }
    if (auto fresh = freshFolderBesideDocuments())
        return std::move(*fresh);
    return temporaryFolder() / fallbackFolderName;
}

fs::path Workspace::packagesURL() const
{
    const auto bundleIdentifier = platform::AppIdentity::current().bundleIdentifier;
    if (auto caches = cacheFolder(); caches && !bundleIdentifier.empty())
        return *caches / bundleIdentifier / "packages";
    return url() / "packages";
}

fs::path Workspace::originsURL() const
{
    return url() / "origins";
}

fs::path Workspace::archivesURL() const
{
    return url() / "archives";
}

fs::path Workspace::screenCaptureURL() const
{
    return url() / "screenCapture";
}

fs::path Workspace::temporaryItemsURL() const
{
    return url() / "temporaryItems";
}

foundation::Result<fs::path, std::error_code> Workspace::makeTemporaryItemDirectory() const
{
    using Outcome = foundation::Result<fs::path, std::error_code>;
    auto folder = temporaryItemsURL() / foundation::UUID::random().uuidString();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Outcome::failure(error);
    return Outcome::success(std::move(folder));
}

fs::path Workspace::url() const
{
    std::lock_guard lock(mutex_);
    return url_;
}

void Workspace::setURL(fs::path url)
{
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
}

void Workspace::setup()
{
    const auto folder = url();
    ui::Logger::log(ui::LogType::info, "Workspace setup at: " + folder.string(), ui::LogSite("setup()"));
    const bool claimable = isClaimable(folder);
    const fs::path folders[]
        = {packagesURL(), folder / "archives", folder / "origins", folder / "screenCapture", folder / "temporaryItems"};
    for (const auto& made : folders) {
        std::error_code error;
        fs::create_directories(made, error);
        if (error) {
            sendWorkspaceError(error.message());
            return;
        }
        // The workspace folder exists once its archives folder does; mark it before more goes in.
        if (made == folders[1] && claimable && !isMarked(folder)) {
            if (const auto failed = platform::writeFileAtomically(folder / markerFileName, markerText)) {
                sendWorkspaceError(failed.message());
                return;
            }
        }
    }
}

bool Workspace::removeWorkspaceFolder(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)) || !isMarked(folder) || isProtectedFolder(folder)) {
        sendWorkspaceError("The folder " + folder.string()
            + " is not a workspace folder (it has no workspace marker), so it is not removed.");
        return false;
    }
    fs::remove_all(folder, error);
    if (error) {
        sendWorkspaceError(error.message());
        return false;
    }
    return true;
}

void Workspace::cleanup()
{
    const auto folder = url();
    ui::Logger::log(ui::LogType::info, "Workspace cleanup at: " + folder.string(), ui::LogSite("cleanup()"));
    if (removeWorkspaceFolder(folder))
        setup();
}

void Workspace::shutdown()
{
    const auto folder = url();
    ui::Logger::log(ui::LogType::info, "Workspace shutdown at: " + folder.string(), ui::LogSite("shutdown()"));
    removeWorkspaceFolder(folder);
}

} // namespace vitrane::core
