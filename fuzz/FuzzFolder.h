#pragma once

// Shared by the fuzz targets that read record folders (a page's or a component's) made from the
// input: a scratch folder for one input, its files written and read whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/FuzzSupport.h"

namespace fuzz {

// A private folder for one input ("<name>-XXXXXX" under the temporary folder), removed with
// everything in it; an empty path when none could be made.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The files of a record folder, in the order the input gives them.
inline constexpr const char* recordFiles[] = {"manifest.json", "properties.json", "viewData.json"};

// The three files of a record folder as the input gives them: its first line "manifest.json", its
// second the properties file, the rest "viewData.json".
struct RecordTexts {
    std::string_view manifest;
    std::string_view properties;
    std::string_view tree;

    static RecordTexts of(const std::uint8_t* data, std::size_t size)
    {
        Input input(data, size);
        const auto manifest = input.line();
        const auto properties = input.line();
        return {manifest, properties, input.rest()};
    }
};

// Makes the folder with the three files of a record folder.
inline void writeRecordFolder(const std::filesystem::path& folder, const RecordTexts& texts)
{
    std::filesystem::create_directory(folder);
    writeText(folder / "manifest.json", texts.manifest);
    writeText(folder / "properties.json", texts.properties);
    writeText(folder / "viewData.json", texts.tree);
}

// Whether two record folders hold the same three files, byte for byte.
inline bool sameRecordFiles(const std::filesystem::path& a, const std::filesystem::path& b)
{
    for (const char* name : recordFiles) {
        if (readText(a / name) != readText(b / name))
            return false;
    }
    return true;
}

// A record read from the folder made from the input, and the record read back from where it
// was written.
template <typename Record> struct WrittenRecord {
    std::shared_ptr<Record> read;
    std::shared_ptr<Record> again;
    std::filesystem::path first; // the folder it was written to
};

// Makes "source.<extension>" in the scratch folder of the texts and reads it as a Record
// (Page, Component); what reads must be written to "first.<extension>" and read from there.
// Nothing when the input does not read. The name ("page") names the record in the properties.
template <typename Record>
std::optional<WrittenRecord<Record>> readAndWrite(
    const ScratchFolder& scratch, const std::string& name, const std::string& extension, const RecordTexts& texts)
{
    const auto source = scratch.path() / ("source." + extension);
    writeRecordFolder(source, texts);
    auto read = Record::read(scratch.path(), source);
    if (read.isFailure())
        return std::nullopt;
    const auto first = scratch.path() / ("first." + extension);
    check(!read.value()->write(first), ("a " + name + " that reads is written").c_str());
    auto again = Record::read(scratch.path(), first);
    check(again.isSuccess(), ("a written " + name + " reads").c_str());
    return WrittenRecord<Record>{read.value(), again.value(), first};
}

} // namespace fuzz
