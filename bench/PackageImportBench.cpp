// Importing an unpacked package: 40 pages of 10 components each (400 components) and four locales
// of content, 20 MB sealed, converted, read and linked by the package archive reader with the
// key. The peer does the raw work on the same bytes in the same binary: minizip extraction of the
// four opened archives and a Boost.JSON parse of every file of every page and component folder.
// Each iteration works on a fresh copy of the unpacked folder (copied while the timer is paused).
// Each reports the process's peak memory above what it held before (peak_MB). Goal: within 2 times
// the peer. The import also decodes and opens the sealed text, and waits until the unpacked files
// are on the disk before the sealed files go (the peer does neither), so its time depends on how
// busy the disk is. Repetitions of the two interleave; the ratio compares medians.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <glib.h>
#include <malloc.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <boost/json/parse.hpp>

#include "bench/PeerRatio.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/builder/BuilderSealing.h"
#include "content/components/Component.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "content/sealing/SealedTexts.h"
#include "viewengine/node/ViewData.h"

namespace {

namespace fs = std::filesystem;
using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

constexpr int pageCount = 40;
constexpr int componentsPerPage = 10;
constexpr int localeCount = 4;
constexpr std::size_t entriesPerLocale = 50;
constexpr std::size_t entryBytes = 100 * 1024;

const EncryptionKey& key()
{
    // 32 bytes 0x00 ... 0x1F.
    static const EncryptionKey made = EncryptionKey::make("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=").value();
    return made;
}

// Runs the main loop until the future completes. The completion is posted to the main queue, so
// the loop wakes for it: a future completed on another thread wakes no main context by itself.
template <typename T> T awaitMain(const foundation::Future<T>& future)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    future.onComplete(foundation::Dispatch::main, [done](const T&) { *done = true; });
    while (!*done)
        g_main_context_iteration(nullptr, TRUE);
    return *future.peek();
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::shared_ptr<ViewData> pageTree(int page)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    std::vector<std::shared_ptr<ViewData>> rows;
    for (int i = 0; i < 20; ++i) {
        auto text = std::make_shared<ViewData>(ViewType::text);
        text->setContent("page " + std::to_string(page) + " row " + std::to_string(i));
        rows.push_back(text);
    }
    root->setViews(rows);
    return root;
}

// One locale's archive: entries of bytes without a pattern, so they take their full size.
std::string localeArchive(int locale, const fs::path& scratch)
{
    const auto path = scratch / ("locale-" + std::to_string(locale) + ".zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    std::mt19937_64 random(locale + 1);
    std::string bytes(entryBytes, '\0');
    for (std::size_t entry = 0; entry < entriesPerLocale; ++entry) {
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const auto word = random();
            std::memcpy(bytes.data() + i, &word, 8);
        }
        const auto name = "assets/" + std::to_string(locale) + "-" + std::to_string(entry) + ".bin";
        zip_fileinfo information{};
        zipOpenNewFileInZip64(
            zip, name.c_str(), &information, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED, 0);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    auto archive = readFile(path);
    fs::remove(path);
    return archive;
}

struct Generated {
    fs::path root;
    fs::path unpacked;
    // The opened archives, for the peer.
    std::vector<fs::path> archives;
    std::size_t sealedBytes = 0;
};

const Generated& generated()
{
    static const Generated made = [] {
        Generated result;
        std::string pattern = (fs::temp_directory_path() / "package-import-bench-XXXXXX").string();
        result.root = ::mkdtemp(pattern.data());
        result.unpacked = result.root / "template";
        auto package = Package::make();
        std::vector<std::shared_ptr<Page>> pages;
        for (int p = 0; p < pageCount; ++p) {
            auto page = Page::make(foundation::UUID::random());
            page->setDecodedViewData(pageTree(p));
            page->modifyDecodedViewData([](ViewData& tree) { (void)encryptAllTexts(tree, key()); });
            for (int c = 0; c < componentsPerPage; ++c) {
                auto component = Component::make(foundation::UUID::random());
                component->setDecodedViewData(pageTree(c));
                page->addComponent(component);
            }
            pages.push_back(page);
        }
        package->addPages(pages);
        package->url = result.unpacked;
        (void)awaitMain(package->write(false, false));
        fs::create_directories(result.unpacked / "content_data");
        for (int locale = 0; locale < localeCount; ++locale) {
            const auto archive = localeArchive(locale, result.root);
            const auto box = sealBox(key(), archive).value();
            result.sealedBytes += box.size();
            std::ofstream(
                result.unpacked / "content_data" / ("locale" + std::to_string(locale) + ".txt"), std::ios::binary)
                << hexString(box);
            const auto opened = result.root / ("opened-" + std::to_string(locale) + ".zip");
            std::ofstream(opened, std::ios::binary) << archive;
            result.archives.push_back(opened);
        }
        return result;
    }();
    return made;
}

// Puts the copy's files and folders on the disk, so that writing them back does not run into the
// timed work: the import waits for the disk (for what it unpacked), the peer does not.
void flushCopy(const fs::path& work)
{
    std::vector<std::pair<fs::path, int>> items{{work, O_DIRECTORY}, {work.parent_path(), O_DIRECTORY}};
    for (const auto& item : fs::recursive_directory_iterator(work))
        items.emplace_back(item.path(), item.is_directory() ? O_DIRECTORY : 0);
    // Side by side, so the file system gathers them into few commits; files before folders.
    std::stable_partition(items.begin(), items.end(), [](const auto& item) { return item.second == 0; });
    std::atomic<std::size_t> next = 0;
    const auto flush = [&] {
        for (std::size_t index; (index = next++) < items.size();) {
            const int descriptor = ::open(items[index].first.c_str(), O_RDONLY | O_CLOEXEC | items[index].second);
            if (descriptor < 0)
                continue;
            (void)::fsync(descriptor);
            ::close(descriptor);
        }
    };
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(flush);
}

fs::path freshCopy()
{
    const auto work = generated().root / "work";
    fs::remove_all(work);
    fs::copy(generated().unpacked, work, fs::copy_options::recursive);
    flushCopy(work);
    return work;
}

// Plain minizip extraction: every entry written under its name, no checks.
void rawExtract(const fs::path& archive, const fs::path& destination)
{
    unzFile zip = unzOpen64(archive.c_str());
    std::vector<char> chunk(64 * 1024);
    char name[4096];
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 information{};
        unzGetCurrentFileInfo64(zip, &information, name, sizeof name, nullptr, 0, nullptr, 0);
        const auto target = destination / name;
        fs::create_directories(target.parent_path());
        unzOpenCurrentFile(zip);
        std::ofstream out(target, std::ios::binary);
        for (int read; (read = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0;)
            out.write(chunk.data(), read);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
}

std::size_t statusKilobytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::strtoull(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

// Times the work on a fresh copy each time, after one untimed run that gives its peak memory above
// the resident size before.
template <typename Work> void measure(benchmark::State& state, Work work)
{
    auto folder = freshCopy();
    malloc_trim(0);
    const auto before = statusKilobytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    work(state, folder);
    const auto peak = statusKilobytes("VmHWM:");
    for (auto _ : state) {
        state.PauseTiming();
        folder = freshCopy();
        state.ResumeTiming();
        work(state, folder);
    }
    state.counters["peak_MB"] = static_cast<double>(peak - std::min(before, peak)) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(generated().sealedBytes));
}

void BM_PackageImport(benchmark::State& state)
{
    const PackageArchiveReader reader;
    measure(state, [&](benchmark::State& s, const fs::path& folder) {
        auto imported = awaitMain(reader.importUnpackedPackage(folder, key()));
        if (imported.isFailure() || imported.value()->pages().size() != pageCount
            || imported.value()->allComponents().size() != pageCount * componentsPerPage)
            s.SkipWithError("the import failed");
        benchmark::DoNotOptimize(imported);
    });
}
BENCHMARK(BM_PackageImport)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

void BM_RawExtractAndParse(benchmark::State& state)
{
    measure(state, [](benchmark::State&, const fs::path& folder) {
        for (const auto& archive : generated().archives)
            rawExtract(archive, folder / "content_data");
        for (const auto& item : fs::directory_iterator(folder)) {
            const auto extension = item.path().extension();
            if (extension != ".qvpg" && extension != ".qvcmp")
                continue;
            for (const auto& file : fs::directory_iterator(item.path())) {
                auto value = boost::json::parse(readFile(file.path()));
                benchmark::DoNotOptimize(value);
            }
        }
    });
}
BENCHMARK(BM_RawExtractAndParse)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::printf("package: %d pages, %d components, %zu bytes of sealed content\n", pageCount,
        pageCount * componentsPerPage, generated().sealedBytes);
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_PackageImport", "BM_RawExtractAndParse");
    auto arguments = bench::interleavedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(generated().root);
    return 0;
}
