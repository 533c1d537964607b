#pragma once

// A page of a package folder built in the test's process as the program builds a page's window,
// rendered by the headless host: the document opened by the archive reader, the builder's preview
// selections beside the folder applied, the document view of the page's root at a size.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/page/CompositeSettings.h"

namespace programtests {

// Opens the package folder as a document (no prices asked for), its sibling ".rtps" applied as in
// builder preview, in the locale asked for (else the one the preview selections leave). Null when
// it does not open.
inline std::shared_ptr<vitrane::app::Document> openPreviewDocument(
    const std::filesystem::path& package, const std::optional<std::string>& locale = std::nullopt)
{
    const vitrane::core::PackageArchiveReader reader;
    vitrane::app::Document::Collaborators collaborators;
    collaborators.loadPricing = [](vitrane::app::LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&,
                                    vitrane::app::Document::PricingCompletion) {};
    const auto opened = vitrane::app::Document::open(reader, package, std::move(collaborators));
    if (!testsupport::runMainLoopUntil([&] { return opened.isCompleted(); }, std::chrono::seconds(60)))
        return nullptr;
    auto document = *opened.peek();
    if (!document)
        return nullptr;
    auto& opens = *document->package();
    std::ifstream file(std::filesystem::path(package).replace_extension(".rtps"), std::ios::binary);
    const std::string rtps{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (auto preview = vitrane::core::decodeJSON<vitrane::core::RuntimePreviewSettings>(rtps); preview.isSuccess())
        opens.applyRuntimePreviewSettings(std::move(preview).value());
    if (locale && opens.currentLocale() != *locale && opens.switchToLocale(*locale))
        return nullptr;
    opens.loadContentData(opens.currentLocale());
    return document;
}

struct HeadlessPage {
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle = vitrane::app::Lifecycle::make({});
    std::shared_ptr<vitrane::app::Document> document;
    std::shared_ptr<vitrane::core::Page> page;
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<vitrane::app::DocumentViewDisplayModel> model;
    std::unique_ptr<platform::ui::ViewHost> host;

    // The page with this name, else the package's landing page.
    HeadlessPage(const std::filesystem::path& package, platform::ui::Size size,
        const std::optional<std::string>& pageName = std::nullopt,
        const std::optional<std::string>& locale = std::nullopt)
    {
        document = openPreviewDocument(package, locale);
        if (!document)
            return;
        const auto& opened = *document->package();
        if (pageName) {
            for (const auto& candidate : opened.pages())
                if (candidate->settings->name() == *pageName)
                    page = candidate;
        } else {
            page = opened.page(opened.settings()->landingPage());
        }
        if (!page)
            return;
        model = std::make_shared<vitrane::app::DocumentViewDisplayModel>(
            document, page->decodedViewData(), settings, lifecycle);
        host = std::make_unique<platform::ui::ViewHost>(
            vitrane::app::documentView(model, settings)
                .frame(size.width, size.height, platform::ui::Alignment::topLeading()),
            size);
    }
    ~HeadlessPage()
    {
        host.reset();
        model.reset();
        if (document)
            document->close();
        testsupport::drainMainLoop();
    }
    HeadlessPage(const HeadlessPage&) = delete;
    HeadlessPage& operator=(const HeadlessPage&) = delete;

    // Shown with its pictures.
    bool ready() const { return host && testsupport::ui::waitForPictures(*host); }

    // The views the page names (nodes with a view id) and their frames; the runtime's own ids of
    // children differ between two builds of one page.
    std::vector<std::pair<std::string, platform::ui::Rect>> namedFrames() const
    {
        std::vector<std::pair<std::string, platform::ui::Rect>> named;
        for (const auto& [id, frame] : host->frames())
            if (const auto name = id.description(); name.starts_with('"') && frame.width() >= 1 && frame.height() >= 1)
                named.emplace_back(name, frame);
        return named;
    }
};

} // namespace programtests
