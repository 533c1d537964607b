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

// The path with links and dots resolved as far as it exists. Names from the input may be too
// long to resolve at all; the folder above them is resolved instead, so the check goes on.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    auto whole = std::filesystem::weakly_canonical(path, error);
    if (!error)
        return whole;
    auto parent = std::filesystem::weakly_canonical(path.parent_path(), error);
    return error ? path.lexically_normal() : parent / path.filename();
}

void packageFolder(fuzz::Input& input)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto temporary = fs::temp_directory_path(error);
    if (error)
        return;
    std::string made = (temporary / "vitrane-fuzz-XXXXXX").string();
    if (!mkdtemp(made.data()))
        return;
    const fs::path root(made);
    const fs::path package = root / "P.qvpkg";
    const fs::path page = package / "A0000000-0000-4000-8000-000000000000.qvpg";
    fs::create_directories(page, error);
    std::ofstream(package / "manifest.json") << input.line();
    std::ofstream(package / "pageIdentifiers.json") << input.line();
    std::ofstream(page / "manifest.json") << input.line();
    std::ofstream(page / "properties.json") << input.rest();

    const auto opened = vitrane::examples::SamplePackage::open(package);
    if (opened.isSuccess()) {
        fuzz::check(!opened.value().pages().empty(), "an opened package has a page");
        const auto base = resolved(package);
        for (const auto& each : opened.value().pages()) {
            const auto where = resolved(each.folder);
            fuzz::check(where.parent_path() == base, "a page lies in its package");
            fuzz::check(resolved(each.propertiesFile).parent_path() == where, "a page's properties lie in its folder");
        }
        fuzz::check(
            resolved(opened.value().assetsFolder()).parent_path() == base, "the asset folder lies in the package");
    }
    fs::remove_all(root, error);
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
