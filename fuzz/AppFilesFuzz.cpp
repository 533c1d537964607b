// The application's own files as outside input, the first byte picking which (modulo 4): 0, a
// translation file (a table that loads is written as a file again and loads equal); 1, the
// device shared-secret file (a secret that reads is stored and reads back equal); 2, a test
// package archive unzipped into a folder of its own (nothing lands outside it, no link inside);
// 3, the server's translations answer (a table it gives is saved and loads equal at the next
// start).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <boost/json.hpp>

#include "app/folders/ArchiveExtraction.h"
#include "app/localization/LocalizationManager.h"
#include "app/session/DeviceSecretStorage.h"
#include "fuzz/FuzzSupport.h"
#include "platform/secrets/SecretStore.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::LocalizationManager;

const std::filesystem::path& workFolder()
{
    return fuzz::processFolder("app-files-fuzz");
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void translationFile(std::string_view bytes)
{
    const auto group = workFolder() / "group";
    const auto folder = group / std::string(LocalizationManager::localePath);
    std::error_code error;
    fs::remove_all(group, error);
    writeFile(folder / "xx_XX.json", bytes);
    const LocalizationManager first(group, std::nullopt);
    if (first.localizations().empty())
        return;
    const auto& table = first.localizations().at("xx_XX");
    boost::json::object written;
    for (const auto& [key, text] : table) {
        written[key] = text;
        fuzz::check(first.localizedString(key, "default", std::string("xx_XX")) == text, "a key gives its text");
    }
    writeFile(folder / "xx_XX.json", boost::json::serialize(written));
    const LocalizationManager second(group, std::nullopt);
    fuzz::check(second.localizations() == first.localizations(), "a table written again loads equal");
}

void translationsAnswer(std::string_view bytes)
{
    const auto group = workFolder() / "answer-group";
    const auto folder = group / std::string(LocalizationManager::localePath);
    std::error_code error;
    fs::remove_all(group, error);
    const auto table = LocalizationManager::decodeTable(bytes);
    if (!table)
        return;
    fuzz::check(!LocalizationManager::saveTable(folder, "xx_XX", *table), "a table from the answer is saved");
    const LocalizationManager next(group, std::nullopt);
    fuzz::check(
        next.localizations().size() == 1 && next.localizations().at("xx_XX") == *table, "a saved answer loads equal");
}

void secretFile(std::string_view bytes)
{
    const auto packages = workFolder() / "packages";
    static const auto store = platform::SecretStore::makeFileStore(workFolder() / "secrets");
    std::error_code error;
    fs::remove_all(packages, error);
    writeFile(packages / std::string(vitrane::app::DeviceSecretStorage::fileName), bytes);
    vitrane::app::DeviceSecretStorage first([&] { return packages; }, store);
    const auto secret = first.deviceSharedSecretKey();
    if (!secret)
        return;
    first.setDeviceSharedSecretKey(secret);
    vitrane::app::DeviceSecretStorage second([&] { return packages; }, store);
    fuzz::check(second.deviceSharedSecretKey() == secret, "a secret stored reads back equal");
}

void testPackageArchive(std::string_view bytes)
{
    const auto root = workFolder() / "archive";
    std::error_code error;
    fs::remove_all(root, error);
    writeFile(root / "test.zip", bytes);
    const auto destination = root / "out" / "testPackage";
    vitrane::app::ArchiveLimits limits;
    limits.maxEntries = 1000;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    vitrane::app::extractArchive(root / "test.zip", destination, limits);
    for (const auto& entry : fs::directory_iterator(root))
        fuzz::check(entry.path().filename() == "test.zip" || entry.path().filename() == "out", "nothing lands beside");
    if (fs::exists(root / "out")) {
        for (const auto& entry : fs::directory_iterator(root / "out"))
            fuzz::check(entry.path().filename() == "testPackage", "nothing lands outside");
    }
    if (fs::exists(destination)) {
        for (const auto& entry : fs::recursive_directory_iterator(destination))
            fuzz::check(!entry.is_symlink(), "no link is unzipped");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        translationFile(bytes);
        break;
    case 1:
        secretFile(bytes);
        break;
    case 2:
        testPackageArchive(bytes);
        break;
    default:
        translationsAnswer(bytes);
        break;
    }
    return 0;
}
