// A package's sealed content file, converted into its folder: the first byte chooses whether the
// rest is the file's text as it arrives (even) or an archive that is sealed under the fuzzer's key
// and spelled in hexadecimal first (odd). Whatever the input, nothing is written outside the
// destination folder, and what lies beside it stays as it was.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content/archive/PackageArchiveReader.h"
#include "content/builder/BuilderSealing.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using vitrane::core::EncryptionKey;

const EncryptionKey& fuzzKey()
{
    // 32 bytes 0x00 ... 0x1F.
    static const auto key = EncryptionKey::make("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    fuzz::check(key.isSuccess(), "the fuzz key is a key");
    return key.value();
}

const fs::path& fuzzRoot()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "content-file-fuzz-XXXXXX").string();
        fuzz::check(::mkdtemp(pattern.data()) != nullptr, "a folder for the run is made");
        return fs::path(pattern);
    }();
    return root;
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every item below the folder: its relative path, with the bytes of files.
std::map<std::string, std::string> itemsBelow(const fs::path& folder)
{
    std::map<std::string, std::string> items;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (item.is_regular_file() && !item.is_symlink()) {
            std::ifstream file(item.path(), std::ios::binary);
            std::ostringstream read;
            read << file.rdbuf();
            bytes = read.str();
        }
        items[fs::relative(item.path(), folder).string()] = bytes;
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const bool sealArchive = input.byte() & 1;
    const auto rest = input.rest();

    const auto run = fuzzRoot() / "run";
    fs::remove_all(run);
    const auto destination = run / "package" / "content_data";
    fs::create_directories(destination);
    fs::create_directories(run / "outside");
    writeFile(run / "outside" / "kept.json", "kept");
    writeFile(run / "package" / "manifest.json", "{}");
    const auto before = itemsBelow(run);

    std::string text(rest);
    if (sealArchive) {
        const auto box = vitrane::core::sealBox(fuzzKey(), rest);
        fuzz::check(box.isSuccess(), "any bytes seal");
        text = rest.empty() ? std::string() : vitrane::core::hexString(box.value());
    }
    const auto file = destination / "en_US.txt";
    writeFile(file, text);
    // Small limits keep an archive that inflates without end from taking the run's time.
    const auto failure = vitrane::core::PackageArchiveReader::convertContentDataFile(
        file, fuzzKey(), destination, {.maximumEntries = 64, .maximumTotalBytes = 1 << 20});

    const auto after = itemsBelow(run);
    for (const auto& [path, bytes] : after) {
        if (path.starts_with("package/content_data/"))
            continue;
        const auto found = before.find(path);
        fuzz::check(found != before.end() && found->second == bytes, "nothing outside the destination changes");
    }
    for (const auto& [path, bytes] : before) {
        if (!path.starts_with("package/content_data"))
            fuzz::check(after.contains(path), "nothing outside the destination goes");
    }
    if (failure)
        fuzz::check(!failure->description().empty(), "a failure says what went wrong");
    fs::remove_all(run);
    return 0;
}
