#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <glib.h>
#include <zip.h>
#include <unistd.h>

namespace benchsupport {

// A folder of this process under the temporary folder, made at its first use and kept for the
// whole run (one per name).
inline std::filesystem::path processFolder(const std::string& name)
{
    auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
}

// Runs the default main context until `done` says so.
inline void pumpUntil(const std::function<bool()>& done)
{
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

// Adds a file to the zip in 1 MB pieces, stored as it is.
inline void addEntry(zipFile zip, const std::string& name, const std::filesystem::path& from)
{
    zip_fileinfo information{};
    zipOpenNewFileInZip64(zip, name.c_str(), &information, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
    std::ifstream in(from, std::ios::binary);
    std::string buffer(1 << 20, '\0');
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(in.gcount()));
    zipCloseFileInZip(zip);
}

// Zips the folder's files and subfolders under "<prefix>/", the files stored as they are.
inline void zipFolder(const std::filesystem::path& folder, const std::string& prefix, const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto name = prefix + "/" + std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            zip_fileinfo information{};
            zipOpenNewFileInZip64(zip, (name + "/").c_str(), &information, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
            zipCloseFileInZip(zip);
        } else {
            addEntry(zip, name, entry.path());
        }
    }
    zipClose(zip, nullptr);
}

} // namespace benchsupport
