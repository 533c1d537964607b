#pragma once

// Unpacked package folders for the archive tests, made with the real writers: pages, nested
// components, settings and page trees sealed with a test key, and per-locale content zipped with
// minizip and sealed into "content_data".

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "content/builder/BuilderSealing.h"
#include "content/package/Package.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "testsupport/MainLoop.h"

namespace archivetests {

namespace fs = std::filesystem;

// 32 bytes 0x00 ... 0x1F, and another key.
inline const vitrane::core::EncryptionKey& testKey()
{
    static const auto key = vitrane::core::EncryptionKey::make("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=").value();
    return key;
}
inline const vitrane::core::EncryptionKey& otherKey()
{
    static const auto key = vitrane::core::EncryptionKey::make("HxwdHhsaGRgXFhUUExIREA8ODQwLCgkIBwYFBAMCAQA=").value();
    return key;
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One entry of a zip made for a test: a file (deflated), a folder (name ending in "/"), or a
// symbolic link whose content is its target.
struct ZipEntry {
    std::string name;
    std::string content;
    bool isLink = false;
    // Stored as is with this size announced in place of the real one.
    std::uint64_t announcedSize = 0;
};

inline std::string makeZip(const std::vector<ZipEntry>& entries)
{
    const auto path = fs::temp_directory_path() / ("archive-test-" + std::to_string(::getpid()) + ".zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("a test zip could not be made");
    for (const auto& entry : entries) {
        zip_fileinfo information{};
        if (entry.isLink)
            information.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
        const bool raw = entry.announcedSize != 0;
        // "Made by" Unix (3), so the mode in the attributes counts.
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &information, nullptr, 0, nullptr, 0, nullptr,
            raw ? 0 : Z_DEFLATED, raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
            Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 1);
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        if (raw) {
            const auto crc = crc32(
                0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()));
            zipCloseFileInZipRaw64(zip, entry.announcedSize, crc);
        } else {
            zipCloseFileInZip(zip);
        }
    }
    zipClose(zip, nullptr);
    auto bytes = readFile(path);
    fs::remove(path);
    return bytes;
}

// The text of a sealed content file holding the bytes.
inline std::string sealedContent(const std::string& bytes, const vitrane::core::EncryptionKey& key = testKey())
{
    const auto box = vitrane::core::sealBox(key, bytes);
    if (box.isFailure())
        throw std::runtime_error("the test content could not be sealed");
    return vitrane::core::hexString(box.value());
}

// Waits for a future on the main loop, which package reads need.
template <typename T> T awaitOnMainLoop(const foundation::Future<T>& future)
{
    if (!testsupport::runMainLoopUntil([&] { return future.isCompleted(); }, std::chrono::seconds(60)))
        throw std::runtime_error("an archive operation did not finish");
    return *future.peek();
}

// Every file below the folder with its bytes, by path relative to it.
inline std::map<std::string, std::string> filesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const auto relative = fs::relative(item.path(), folder).string();
        if (item.is_symlink())
            files[relative] = "-> " + fs::read_symlink(item.path()).string();
        else if (item.is_regular_file())
            files[relative] = readFile(item.path());
        else
            files[relative + "/"] = "";
    }
    return files;
}

// Writes the package into the folder with the package writer.
inline void writePackage(vitrane::core::Package& package, const fs::path& folder)
{
    package.url = folder;
    const auto failure = awaitOnMainLoop(package.write(false, false));
    if (failure)
        throw std::runtime_error("the test package could not be written: " + failure->description());
}

} // namespace archivetests
