// A page folder made from the input: its first line is "manifest.json", its second the properties
// file, the rest "viewData.json". Whatever reads is written to a folder of its own, read back with
// the same values, and written again to the same bytes. The properties line also goes through
// applyInternalProperties, and through the local data records and the settings as JSON: what
// decodes encodes and reads back equal.
#include <filesystem>

#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "content/pages/PageManifest.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace {

using vitrane::core::LocalPersistentPageData;
using vitrane::core::LocalPersistentPageData_v3;
using vitrane::core::Page;
using vitrane::core::PageManifest;
using vitrane::core::PageSettings;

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
    const auto texts = fuzz::RecordTexts::of(data, size);
    checkRecords(texts.properties);
    auto internal = Page::make(foundation::UUID::random());
    const auto applied = internal->applyInternalProperties(texts.properties);
    if (applied.isSuccess() && applied.value())
        fuzz::check(internal->settings == applied.value()->settings, "the record's settings are taken");

    fuzz::ScratchFolder scratch("page-fuzz");
    if (scratch.path().empty())
        return 0;
    const auto written = fuzz::readAndWrite<Page>(scratch, "page", "qvpg", texts);
    if (!written)
        return 0;
    auto& page = *written->read;
    const auto& again = written->again;
    // A page reads the properties file its manifest names and is always written with
    // "properties.json": when the manifest names another file (optional for a page, so the
    // written copy reads without it), the manifest and the tree are what a write keeps.
    const bool propertiesKept = page.manifest.propertiesFileName() == PageManifest::defaultPropertiesFileName;
    if (!propertiesKept) {
        fuzz::check(page.manifest == again->manifest && page.encodedViewData() == again->encodedViewData(),
            "a written page keeps its manifest and tree");
        return 0;
    }
    fuzz::check(samePageValues(page, *again), "a written page reads back equal");
    const auto second = scratch.path() / "second.qvpg";
    fuzz::check(!again->write(second), "a page read back is written");
    fuzz::check(fuzz::sameRecordFiles(written->first, second), "writing again gives the same files");
    fuzz::check(page.isEqual(*again, false), "a written page compares equal");
    return 0;
}
