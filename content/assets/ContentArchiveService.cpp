#include "content/assets/ImageService.h"

namespace vitrane::core {

namespace {

struct ArchiveDownloadRefused {
    std::string description() const { return "This content archive service does not download archives"; }
};

} // namespace

foundation::Future<ContentArchiveService::ArchiveDownload> ContentArchiveService::downloadArchive(
    std::string /*fileName*/, std::string /*url*/, std::string /*checkSum*/, std::shared_ptr<ActivityProgress>)
{
    return foundation::Future<ArchiveDownload>::withValue(ArchiveDownload::failure(ArchiveDownloadRefused{}));
}

foundation::Future<ContentArchiveService::ArchiveLocation> ContentArchiveService::localArchiveURL(
    std::string /*fileName*/, std::string /*url*/, std::string /*checkSum*/)
{
    return foundation::Future<ArchiveLocation>::withValue(ArchiveLocation::success(std::nullopt));
}

} // namespace vitrane::core
