#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/core/Result.h"

namespace vitrane::app {

// One item of the attract-loop media list that the media server publishes for a store and device:
// its kind, its expiry and the files (videos and playlists) with their addresses and MD5 digests.
// Decoded only, strictly: a missing required key, a wrong type or an unknown kind fails the list.
struct ZMMItem {
    enum class ZMMType { current, fallback };
    friend constexpr auto rawValues(ZMMType)
    {
        return foundation::rawValueTable<ZMMType>({{ZMMType::current, "CURRENT"}, {ZMMType::fallback, "FALLBACK"}});
    }

    struct ZMMFile {
        std::string zmmFileName;
        // Decoded and not used.
        std::int64_t zmmFileTotalSize = 0;
        std::string cdnUrl;
        std::string md5;

        bool operator==(const ZMMFile&) const = default;
        static const foundation::coding::RecordCoding<ZMMFile>& coding();
    };

    struct PlaylistMetadataFile {
        std::string playlistMetadataFileName;
        std::string cdnUrl;
        std::string md5;

        bool operator==(const PlaylistMetadataFile&) const = default;
        static const foundation::coding::RecordCoding<PlaylistMetadataFile>& coding();
    };

    // Seconds since 1970 (UTC); absent: never expires.
    std::optional<std::int64_t> expirationDate;
    ZMMType type = ZMMType::current;
    std::vector<ZMMFile> zmmFiles;
    std::vector<PlaylistMetadataFile> playlistMetadataFiles;

    bool operator==(const ZMMItem&) const = default;
    static const foundation::coding::RecordCoding<ZMMItem>& coding();
};

// The kind to try when one has no installed videos: current gives fallback, fallback nothing.
std::optional<ZMMItem::ZMMType> fallbackType(ZMMItem::ZMMType type);
// "current" or "fallback", as log and event texts name a kind.
std::string_view typeName(ZMMItem::ZMMType type);

// Why a media list cannot be downloaded as published.
struct MediaListError {
    enum class Kind {
        // A file name that is not one plain name ("/", "\\", "..", ".", empty): it would be
        // stored outside its folder.
        unsafeFileName,
        // A file address that is no absolute URL: the batch would miss the file.
        invalidURL,
    };
    Kind kind;
    // The offending name or address.
    std::string value;

    std::string description() const;
    bool operator==(const MediaListError&) const = default;
};

// Whether a published file name can be joined onto a folder and stay inside it.
bool isPlainFileName(std::string_view name);

// The media list: the body of the media server's answer, a JSON array of items.
foundation::Result<std::vector<ZMMItem>, foundation::coding::CodingError> decodeMediaList(std::string_view text);

// The first file of the items whose name or address cannot be downloaded safely, in list order.
std::optional<MediaListError> checkMediaFiles(const std::vector<ZMMItem>& items);

} // namespace vitrane::app
