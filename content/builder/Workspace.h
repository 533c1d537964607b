#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "foundation/core/Result.h"

namespace vitrane::core {

// The content model's working folder tree: packages, origins, archives, screen captures and
// temporary items. Set-up, clean-up and shut-down never fail to their callers: the first file
// error is sent as an error system event and the operation stops there.
//
// Clean-up and shut-down remove the workspace folder with everything in it, and the folder may
// be any path the defaults name. So set-up leaves a marker file in a folder it prepares that was
// missing, empty or already marked, and only a marked folder is ever removed (never the home
// folder nor "/"): a setting that names someone's folder leaves that folder alone.
class Workspace {
public:
    // The defaults key naming the workspace folder (read when the shared workspace is made).
    static constexpr std::string_view directoryDefaultsKey = "workspaceDirectory";
    // The file that marks a folder as a workspace set-up made.
    static constexpr std::string_view markerFileName = ".vitrane-workspace";
    // The last resort, in the temporary folder.
    static constexpr std::string_view fallbackFolderName = "com.vastel.vitrane.workspace";

    explicit Workspace(std::filesystem::path url);
    virtual ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Made on first use (safely from any thread): its folder resolved, then set up.
    static Workspace& shared();
    // The folder the shared workspace takes: the existing path under "workspaceDirectory" in the
    // standard defaults; else a new folder made on the file system of the XDG documents folder;
    // else "<temporary folder>/com.vastel.vitrane.workspace".
    static std::filesystem::path resolveURL();

    // None of the folders is made by reading it. Packages live in the user's cache folder
    // ($XDG_CACHE_HOME, else ~/.cache) under the bundle identifier when both are known, else in
    // the workspace.
    virtual std::filesystem::path packagesURL() const;
    virtual std::filesystem::path originsURL() const;
    virtual std::filesystem::path archivesURL() const;
    virtual std::filesystem::path screenCaptureURL() const;
    virtual std::filesystem::path temporaryItemsURL() const;

    // A new folder named by a fresh UUID inside the temporary items folder (parents made).
    virtual foundation::Result<std::filesystem::path, std::error_code> makeTemporaryItemDirectory() const;

    virtual std::filesystem::path url() const;
    virtual void setURL(std::filesystem::path url);

    // Makes the packages, archives, origins, screen capture and temporary items folders, in
    // that order, and marks the workspace folder (see above).
    virtual void setup();
    // Removes the workspace folder, then sets it up again.
    virtual void cleanup();
    // Removes the workspace folder.
    virtual void shutdown();

private:
    // Removes the folder when it is a marked workspace; false (reported) when it is not or the
    // removal failed.
    bool removeWorkspaceFolder(const std::filesystem::path& folder);

    mutable std::mutex mutex_;
    std::filesystem::path url_;
};

} // namespace vitrane::core
