#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/videos/ZMMItem.h"
#include "foundation/core/Result.h"
#include "viewengine/media/AttractLoopPlaylist.h"

namespace vitrane::app {

class Session;

// Why a type folder gives no playlist.
struct VideoReadingError {
    enum class Kind {
        // The playlist file cannot be read or decoded; `detail` says why.
        playlistDecodingError,
        // A playlist entry has no file of its name in the folder.
        urlNotFound,
        // The folder holds no file whose name contains "json".
        playlistJSONNotFound,
    };
    Kind kind;
    std::string detail;

    std::string description() const;
    bool operator==(const VideoReadingError&) const = default;
};

// Owns the attract-loop videos installed on the device: installs a completed download, removes
// installed videos, deletes the current ones when they expire, and reads a type's playlist for the
// screensaver, falling back from the current videos to the fallback ones. One per lifecycle; used
// on the main thread; keeps nothing between calls. Failures are sent as error events.
class VideoManager {
public:
    struct Collaborators {
        // Its standard defaults hold "attractLoopExpiryTimestamp"; it records "videoInstallDate".
        std::shared_ptr<Session> session;
        // The installed videos ("videos" of the application folders when empty).
        std::filesystem::path installedFolder;
        // The download area ("videos" of the user's cache folder when empty).
        std::filesystem::path downloadArea;
    };

    explicit VideoManager(Collaborators collaborators);

    const std::filesystem::path& installedFolder() const { return installedFolder_; }
    const std::filesystem::path& downloadArea() const { return downloadArea_; }
    // The type's subfolder ("current", "fallback") of a videos folder.
    static std::filesystem::path typeFolder(const std::filesystem::path& videos, ZMMItem::ZMMType type);

    // The installed playlist of the type, each video resolved to its file; else the next type's;
    // nothing when no type has one.
    std::optional<ui::AttractLoopPlaylist> downloadedPlaylist(ZMMItem::ZMMType preferredType) const;

    // The playlist of one type folder's listing: the first file whose name contains "json",
    // decoded, and every entry matched to a file of the listing (the file of exactly that name,
    // else the first whose name contains it).
    static foundation::Result<ui::AttractLoopPlaylist, VideoReadingError> parsePlaylist(
        const std::vector<std::filesystem::path>& fileURLs);

    // Replaces the installed videos with the download area's, all or nothing: the old videos stay
    // when the copy fails, and a kill between the swap's renames leaves what the start's recovery
    // (recoverFolderSwap) makes whole. Records the install date on success.
    void installVideos();
    // Deletes the installed videos of both types.
    void removeExistingVideos();
    // Deletes the current videos, installed and downloaded, and forgets their expiry.
    void deleteZMMVideos();

private:
    std::shared_ptr<Session> session_;
    std::filesystem::path installedFolder_;
    std::filesystem::path downloadArea_;
};

} // namespace vitrane::app
