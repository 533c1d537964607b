// The sample package's own readers (the first byte picks): '0' content data, whose index holds at
// most one entry per identifier written in it; '1' a package folder made of four lines (package
// manifest, page list, page manifest, page properties), which opens only with pages inside it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "examples/sample/ContentIndex.h"
#include "examples/sample/SamplePackage.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::size_t occurrences(std::string_view text, std::string_view word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

void contentData(std::string_view text)
{
    const auto index = vitrane::examples::ContentIndex::decode(text);
    if (index.isSuccess())
        fuzz::check(
            index.value().size() <= occurrences(text, "\"identifier\"") + occurrences(text, "\"customIdentifier\""),
            "an entry comes from an identifier in the text");
}

void packageFolder(fuzz::Input& input)
{
    namespace fs = std::filesystem;
    std::string made = (fs::temp_directory_path() / "vitrane-fuzz-XXXXXX").string();
    if (!mkdtemp(made.data()))
        return;
    const fs::path root(made);
    const fs::path package = root / "P.qvpkg";
    const fs::path page = package / "A0000000-0000-4000-8000-000000000000.qvpg";
    fs::create_directories(page);
    std::ofstream(package / "manifest.json") << input.line();
    std::ofstream(package / "pageIdentifiers.json") << input.line();
    std::ofstream(page / "manifest.json") << input.line();
    std::ofstream(page / "properties.json") << input.rest();

    const auto opened = vitrane::examples::SamplePackage::open(package);
    if (opened.isSuccess()) {
        fuzz::check(!opened.value().pages().empty(), "an opened package has a page");
        const auto base = fs::weakly_canonical(package);
        for (const auto& each : opened.value().pages()) {
            const auto where = fs::weakly_canonical(each.folder);
            fuzz::check(where.parent_path() == base, "a page lies in its package");
            fuzz::check(fs::weakly_canonical(each.propertiesFile).parent_path() == where,
                "a page's properties lie in its folder");
        }
        fuzz::check(fs::weakly_canonical(opened.value().assetsFolder()).parent_path() == base,
            "the asset folder lies in the package");
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    switch (input.byte()) {
    case '0':
        contentData(input.rest());
        break;
    case '1':
        packageFolder(input);
        break;
    default:
        break;
    }
    return 0;
}
