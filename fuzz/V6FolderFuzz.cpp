// The files of the earlier (version 6) folder layout: the three manifests, "status.json",
// "creator_version.json" and "productPriceCodes.json" read back equal when written; any bytes as
// a page's "viewData.json" (view JSON or one sealed box) either read or fail, never crash.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/builder/ManifestV6.h"
#include "content/builder/RecordPersistence.h"
#include "content/support/AppVersionInfo.h"
#include "fuzz/FuzzSupport.h"

namespace {

const auto sameManifest = [](const auto& a, const auto& b) { return a.identifier == b.identifier; };

// A page folder written once per process, whose "viewData.json" each input replaces.
struct PageFolder {
    std::filesystem::path path;
    vitrane::core::EncryptionKey key;
    PageFolder()
        : path(std::filesystem::temp_directory_path() / ("v6-folder-fuzz-" + std::to_string(::getpid())))
        , key(vitrane::core::EncryptionKey::make("gIGCg4SFhoeIiYqLjI2Oj5CRkpOUlZaXmJmam5ydnp8=").value())
    {
        std::filesystem::create_directories(path);
        auto page = vitrane::core::Page::make(foundation::UUID::random());
        (void)vitrane::core::PagePersistence::write(*page, path, key);
    }
    ~PageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);
    const auto dates = foundation::coding::DateStrategy::iso8601;
    (void)fuzz::checkRoundTrip<PackageManifestV6>(text, dates, sameManifest);
    (void)fuzz::checkRoundTrip<PageManifestV6>(text, dates, sameManifest);
    (void)fuzz::checkRoundTrip<ComponentManifestV6>(text, dates, sameManifest);
    (void)fuzz::checkRoundTrip<std::string>(text);
    (void)fuzz::checkRoundTrip<AppVersionInfo>(text);
    (void)fuzz::checkRoundTrip<std::vector<std::string>>(text);

    static PageFolder folder;
    std::ofstream(folder.path / "viewData.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto page = Page::make(foundation::UUID::random());
    if (!PagePersistence::read(*page, folder.path, folder.key, PageStatus::draft))
        fuzz::check(page->decodedViewData() != nullptr, "a page read has a tree");
    return 0;
}
