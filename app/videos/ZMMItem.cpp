#include "app/videos/ZMMItem.h"

#include "foundation/coding/Coding.h"
#include "foundation/network/URL.h"

namespace vitrane::app {

const foundation::coding::RecordCoding<ZMMItem::ZMMFile>& ZMMItem::ZMMFile::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ZMMFile> table(required("zmmFileName", &ZMMFile::zmmFileName),
        required("zmmFileTotalSize", &ZMMFile::zmmFileTotalSize), required("cdnUrl", &ZMMFile::cdnUrl),
        required("md5", &ZMMFile::md5));
    return table;
}

const foundation::coding::RecordCoding<ZMMItem::PlaylistMetadataFile>& ZMMItem::PlaylistMetadataFile::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PlaylistMetadataFile> table(
        required("playlistMetadataFileName", &PlaylistMetadataFile::playlistMetadataFileName),
        required("cdnUrl", &PlaylistMetadataFile::cdnUrl), required("md5", &PlaylistMetadataFile::md5));
    return table;
}

const foundation::coding::RecordCoding<ZMMItem>& ZMMItem::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ZMMItem> table(optional("expirationDate", &ZMMItem::expirationDate),
        required("type", &ZMMItem::type), required("zmmFiles", &ZMMItem::zmmFiles),
        required("playlistMetadataFiles", &ZMMItem::playlistMetadataFiles));
    return table;
}

std::optional<ZMMItem::ZMMType> fallbackType(ZMMItem::ZMMType type)
{
    if (type == ZMMItem::ZMMType::current)
        return ZMMItem::ZMMType::fallback;
    return std::nullopt;
}

std::string_view typeName(ZMMItem::ZMMType type)
{
    return type == ZMMItem::ZMMType::current ? "current" : "fallback";
}

std::string MediaListError::description() const
{
    switch (kind) {
    case Kind::unsafeFileName:
        return "The media list names a file that is no plain file name: \"" + value + "\"";
    case Kind::invalidURL:
        return "The media list names a file address that is no URL: \"" + value + "\"";
    }
    return {};
}

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

foundation::Result<std::vector<ZMMItem>, foundation::coding::CodingError> decodeMediaList(std::string_view text)
{
    return foundation::coding::decode<std::vector<ZMMItem>>(text);
}

std::optional<MediaListError> checkMediaFiles(const std::vector<ZMMItem>& items)
{
    auto check = [](const std::string& name, const std::string& address) -> std::optional<MediaListError> {
        if (!isPlainFileName(name))
            return MediaListError{MediaListError::Kind::unsafeFileName, name};
        if (!foundation::network::URL::fromString(address))
            return MediaListError{MediaListError::Kind::invalidURL, address};
        return std::nullopt;
    };
    for (const auto& item : items) {
        for (const auto& file : item.zmmFiles) {
            if (auto error = check(file.zmmFileName, file.cdnUrl))
                return error;
        }
        for (const auto& file : item.playlistMetadataFiles) {
            if (auto error = check(file.playlistMetadataFileName, file.cdnUrl))
                return error;
        }
    }
    return std::nullopt;
}

} // namespace vitrane::app
