#include "app/videos/VideoManager.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/folders/AppFolder.h"
#include "app/folders/FolderSwap.h"
#include "app/session/Session.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

void sendError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

// The player takes addresses, so a resolved video names its file as a "file:" URL, escaped (a
// path may hold a space, "%" or "#"). Nothing when the path has no such URL.
std::optional<std::string> fileURL(const fs::path& file)
{
    const auto absolute = fs::absolute(file).lexically_normal();
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    if (!uri)
        return std::nullopt;
    std::string text(uri);
    g_free(uri);
    return text;
}

// The first entry of the listing with exactly that file name, else the first whose name contains
// it: published playlists may name a part of the file's name.
std::optional<fs::path> matchingFile(const std::vector<fs::path>& entries, const std::string& fileName)
{
    for (const auto& entry : entries) {
        if (entry.filename().string() == fileName)
            return entry;
    }
    for (const auto& entry : entries) {
        if (entry.filename().string().find(fileName) != std::string::npos)
            return entry;
    }
    return std::nullopt;
}

using VideosResult = foundation::Result<std::vector<ui::AttractLoopVideo>, VideoReadingError>;
using PlaylistResult = foundation::Result<ui::AttractLoopPlaylist, VideoReadingError>;

VideosResult resolved(
    const std::optional<std::vector<ui::AttractLoopVideo>>& videos, const std::vector<fs::path>& entries)
{
    std::vector<ui::AttractLoopVideo> result;
    for (auto video : videos.value_or(std::vector<ui::AttractLoopVideo>{})) {
        const auto file = matchingFile(entries, video.fileName);
        const auto url = file ? fileURL(*file) : std::nullopt;
        if (!url)
            return VideosResult::failure(VideoReadingError{VideoReadingError::Kind::urlNotFound, video.fileName});
        video.url = *url;
        result.push_back(std::move(video));
    }
    return VideosResult::success(std::move(result));
}

std::vector<fs::path> listing(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        return {};
    return entries;
}

} // namespace

std::string VideoReadingError::description() const
{
    switch (kind) {
    case Kind::playlistDecodingError:
        return "The playlist could not be read: " + detail;
    case Kind::urlNotFound:
        return "No video file found for the playlist entry \"" + detail + "\"";
    case Kind::playlistJSONNotFound:
        return "No playlist file found";
    }
    return {};
}

VideoManager::VideoManager(Collaborators collaborators)
    : session_(std::move(collaborators.session))
    , installedFolder_(collaborators.installedFolder.empty() ? vitraneURL(AppFolder::videos, false)
                                                             : std::move(collaborators.installedFolder))
    , downloadArea_(collaborators.downloadArea.empty() ? vitraneURL(AppFolder::videos, true)
                                                       : std::move(collaborators.downloadArea))
{
}

fs::path VideoManager::typeFolder(const fs::path& videos, ZMMItem::ZMMType type)
{
    return videos / std::string(typeName(type));
}

std::optional<ui::AttractLoopPlaylist> VideoManager::downloadedPlaylist(ZMMItem::ZMMType preferredType) const
{
    const auto entries = listing(typeFolder(installedFolder_, preferredType));
    if (!entries.empty()) {
        auto playlist = parsePlaylist(entries);
        if (playlist.isSuccess())
            return std::move(playlist.value());
        sendError("Parsing playlist failed. Error: " + playlist.error().description());
    }
    const auto next = fallbackType(preferredType);
    if (!next) {
        sendError("No videos found for type: " + std::string(typeName(preferredType)));
        return std::nullopt;
    }
    Log::debug([&] {
        return "No videos found for type: " + std::string(typeName(preferredType)) + ". Trying for type "
            + std::string(typeName(*next));
    });
    return downloadedPlaylist(*next);
}

foundation::Result<ui::AttractLoopPlaylist, VideoReadingError> VideoManager::parsePlaylist(
    const std::vector<fs::path>& fileURLs)
{
    auto entries = fileURLs;
    auto playlistFile = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->filename().string().find("json") != std::string::npos) {
            playlistFile = it;
            break;
        }
    }
    if (playlistFile == entries.end())
        return PlaylistResult::failure(VideoReadingError{VideoReadingError::Kind::playlistJSONNotFound, {}});

    std::ifstream in(*playlistFile, std::ios::binary);
    std::string text;
    if (in.is_open())
        text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad())
        return PlaylistResult::failure(VideoReadingError{VideoReadingError::Kind::playlistDecodingError,
            "The file " + playlistFile->filename().string() + " cannot be read"});
    auto decoded = foundation::coding::decode<ui::AttractLoopPlaylist>(text);
    if (decoded.isFailure())
        return PlaylistResult::failure(
            VideoReadingError{VideoReadingError::Kind::playlistDecodingError, decoded.error().description()});
    entries.erase(playlistFile);

    auto portrait = resolved(decoded.value().portrait, entries);
    if (portrait.isFailure())
        return PlaylistResult::failure(portrait.error());
    auto landscape = resolved(decoded.value().landscape, entries);
    if (landscape.isFailure())
        return PlaylistResult::failure(landscape.error());
    return PlaylistResult::success(ui::AttractLoopPlaylist{std::move(portrait.value()), std::move(landscape.value())});
}

void VideoManager::installVideos()
{
    const auto swap = folderSwapPaths(installedFolder_);
    auto fail = [&](const std::string& description) {
        (void)removeStaging(swap.incoming);
        sendError("Install Videos error: " + description);
    };
    std::error_code error;
    // The new videos are copied beside the installed ones first: a failed copy keeps the old.
    if (!fs::is_directory(downloadArea_, error))
        return fail(
            std::make_error_code(std::errc::no_such_file_or_directory).message() + ": " + downloadArea_.string());
    fs::create_directories(installedFolder_.parent_path(), error);
    if (error)
        return fail(error.message());
    error = removeStaging(swap.incoming);
    if (!error)
        fs::remove_all(swap.previous, error);
    if (error)
        return fail(error.message());
    fs::copy(downloadArea_, swap.incoming, fs::copy_options::recursive, error);
    // Marked whole, the copy is what a start after a kill finishes the swap with.
    if (!error)
        error = markFolderWhole(swap.incoming);
    if (error)
        return fail(error.message());
    passFaultPoint(faultpoints::videosIncomingWhole);

    const bool hadVideos = fs::exists(installedFolder_, error);
    if (hadVideos) {
        Log::debug([&] { return "Will delete dir: " + installedFolder_.string(); });
        fs::rename(installedFolder_, swap.previous, error);
        if (error)
            return fail(error.message());
        passFaultPoint(faultpoints::videosLiveSetAside);
    }
    fs::rename(swap.incoming, installedFolder_, error);
    if (error) {
        std::error_code ignored;
        if (hadVideos)
            fs::rename(swap.previous, installedFolder_, ignored);
        return fail(error.message());
    }
    passFaultPoint(faultpoints::videosIncomingLive);
    std::error_code ignored;
    fs::remove(installedFolder_ / wholeStagingMarkName, ignored);
    if (hadVideos) {
        fs::remove_all(swap.previous, error);
        if (error)
            sendError("Remove existing videos error: " + error.message());
    }
    if (session_)
        session_->setVideoInstallDate(platform::Clock::current().now());
}

void VideoManager::removeExistingVideos()
{
    std::error_code error;
    if (!fs::exists(installedFolder_, error))
        return;
    Log::debug([&] { return "Will delete dir: " + installedFolder_.string(); },
        foundation::logging::CallSite(__FILE__, "removeExistingVideos()", __LINE__));
    fs::remove_all(installedFolder_, error);
    if (error)
        sendError("Remove existing videos error: " + error.message());
}

void VideoManager::deleteZMMVideos()
{
    for (const auto& videos : {installedFolder_, downloadArea_}) {
        const auto current = typeFolder(videos, ZMMItem::ZMMType::current);
        std::error_code error;
        if (fs::exists(current, error))
            fs::remove_all(current, error);
        if (error)
            return sendError("Failure deleting ZMM videos. Error: " + error.message());
    }
    if (session_)
        session_->setAttractLoopExpiryTimestamp(std::nullopt);
}

} // namespace vitrane::app
