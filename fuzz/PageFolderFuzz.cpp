// A page folder made from the input: its first line is "manifest.json", its second the properties
// file, the rest "viewData.json". Whatever reads is written to a folder of its own, read back with
// the same values, and written again to the same bytes. The properties line also goes through
// applyInternalProperties, and through the local data records and the settings as JSON: what
// decodes encodes and reads back equal.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/pages/PageManifest.h"
#include "fuzz/FuzzSupport.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace {

namespace fs = std::filesystem;
using vitrane::core::LocalPersistentPageData;
using vitrane::core::LocalPersistentPageData_v3;
using vitrane::core::Page;
using vitrane::core::PageManifest;
using vitrane::core::PageSettings;

// A private folder for one input, removed with everything in it.
class PageScratchFolder {
public:
    PageScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "page-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~PageScratchFolder()
    {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    PageScratchFolder(const PageScratchFolder&) = delete;
    PageScratchFolder& operator=(const PageScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writePageText(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readPageText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool samePageValues(Page& a, Page& b)
{
    return a.manifest == b.manifest && a.status == b.status && a.contentVersion == b.contentVersion
        && a.settings->sameValues(*b.settings) && a.quelmDsGroup == b.quelmDsGroup
        && a.componentIdentifiers == b.componentIdentifiers && a.containingPackages == b.containingPackages
        && a.duplicateOfPage == b.duplicateOfPage && a.encodedViewData() == b.encodedViewData()
        && fuzz::sameJSON(boost::json::value(a.properties()), boost::json::value(b.properties()));
}

void checkRecords(std::string_view text)
{
    fuzz::checkRoundTrip<std::shared_ptr<PageSettings>>(text, foundation::coding::DateStrategy::iso8601,
        [](const auto& a, const auto& b) { return a->sameValues(*b); });
    fuzz::checkRoundTrip<LocalPersistentPageData>(text);
    fuzz::checkRoundTrip<LocalPersistentPageData_v3>(
        text, foundation::coding::DateStrategy::iso8601, [](const auto& a, const auto& b) {
            return a.settings->sameValues(*b.settings) && a.status == b.status
                && a.componentIdentifiers == b.componentIdentifiers && a.viewData == b.viewData
                && a.quelmProduct == b.quelmProduct && a.productFamilies == b.productFamilies
                && (*a.quelmProject == *b.quelmProject);
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto manifest = input.line();
    const auto properties = input.line();
    const auto tree = input.rest();

    checkRecords(properties);
    auto internal = Page::make(foundation::UUID::random());
    const auto applied = internal->applyInternalProperties(properties);
    if (applied.isSuccess() && applied.value())
        fuzz::check(internal->settings == applied.value()->settings, "the record's settings are taken");

    PageScratchFolder scratch;
    if (scratch.path().empty())
        return 0;
    const auto source = scratch.path() / "source.qvpg";
    fs::create_directory(source);
    writePageText(source / "manifest.json", manifest);
    writePageText(source / "properties.json", properties);
    writePageText(source / "viewData.json", tree);

    auto read = Page::read(scratch.path(), source);
    if (read.isFailure())
        return 0;
    auto& page = *read.value();
    const auto first = scratch.path() / "first.qvpg";
    fuzz::check(!page.write(first), "a page that reads is written");

    auto again = Page::read(scratch.path(), first);
    fuzz::check(again.isSuccess(), "a written page reads");
    // A page reads the properties file its manifest names and is always written with
    // "properties.json": when the manifest names another file (optional for a page, so the
    // written copy reads without it), the manifest and the tree are what a write keeps.
    const bool propertiesKept = page.manifest.propertiesFileName() == PageManifest::defaultPropertiesFileName;
    if (!propertiesKept) {
        fuzz::check(page.manifest == again.value()->manifest && page.encodedViewData() == again.value()->encodedViewData(),
            "a written page keeps its manifest and tree");
        return 0;
    }
    fuzz::check(samePageValues(page, *again.value()), "a written page reads back equal");
    const auto second = scratch.path() / "second.qvpg";
    fuzz::check(!again.value()->write(second), "a page read back is written");
    for (const char* name : {"manifest.json", "properties.json", "viewData.json"})
        fuzz::check(readPageText(first / name) == readPageText(second / name), "writing again gives the same files");
    fuzz::check(page.isEqual(*again.value(), false), "a written page compares equal");
    return 0;
}
