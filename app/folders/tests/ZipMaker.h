#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

namespace appfolderstests {

// One entry of an archive made for a test: a file with its bytes, a folder (name ending "/"), or
// a link whose bytes are its target.
struct ZipEntry {
    std::string name;
    std::string bytes;
    bool isLink = false;
    unsigned host = 3; // the system that made the entry: 3 Unix, 19 another host keeping Unix mode bits
};

// Writes a zip archive with minizip; false when minizip refuses.
inline bool makeZip(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        const bool isFolder = !entry.name.empty() && entry.name.back() == '/';
        const unsigned mode = entry.isLink ? (S_IFLNK | 0777) : isFolder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        ok = ok
            && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                   Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                   (entry.host << 8) | 20, 0, 0)
                == ZIP_OK;
        if (ok && !entry.bytes.empty())
            ok = zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
        if (ok)
            ok = zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace appfolderstests
