// The page benchmark's generated package, written step by step: the package and its locales, the
// landing page's tree (and its HTML), the pages, the content, then the folder.
#include "bench/GeneratedPackage.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "bench/ExamplePackage.h"
#include "bench/GeneratedRows.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::bench {

namespace fs = std::filesystem;
using platform::ui::Size;

namespace {

const char* const pictures[cardsPerRow] = {"card-ocean.png", "card-forest.png", "card-ember.png", "card-violet.png"};

std::string hex(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(12, '0');
    for (int i = 11; i >= 0 && value > 0; --i, value /= 16)
        text[static_cast<std::size_t>(i)] = digits[value % 16];
    return text;
}

} // namespace

GeneratedPackage::GeneratedPackage(
    int textCount, std::optional<fs::path> keptFolder, int rowCount, bool scrolling, std::optional<Size> window)
    : rows_(rowCount)
    , scrolling_(scrolling)
{
    if (keptFolder) {
        folder_ = *keptFolder;
        kept_ = true;
    }
    fs::create_directories(folder_);
    auto package = vitrane::core::Package::make();
    package->assignStatus(vitrane::core::PackageStatus::local);
    package->settings()->setPackageName("Generated");
    // Canada, as the example's preview selections choose: a store supporting both locales.
    vitrane::core::Country canada;
    canada.countryName = "Canada";
    canada.countryCode2L = "CA";
    canada.countryCode3L = "CAN";
    canada.locales = std::vector<std::string>{"en_CA", "fr_CA"};
    canada.defaultLocale = "en_CA";
    package->settings()->setCountries({canada});

    const std::string root = textCount > 0 ? textsTree(textCount) : rowsTree();
    nodeCount_ = nextNode_;
    landing_ = false;
    addPages(*package, root, window);
    addContent(*package);
    write(*package);
}

GeneratedPackage::~GeneratedPackage()
{
    if (kept_)
        return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    fs::remove(runtimePreviewSettingsFile(folder_), ignored);
    fs::remove(htmlFile(), ignored);
}

platform::ui::View GeneratedPackage::plainView() const
{
    return generatedRowsView(rows_, examplePackageFolder() / "assets");
}

std::string GeneratedPackage::node(const std::string& type, const std::string& rest)
{
    return "{\"identifier\":\"C0000000-0000-4000-8000-" + hex(nextNode_++) + "\",\"viewType\":\"" + type + "\"" + rest
        + "}";
}

void GeneratedPackage::entry(const std::string& type, const std::string& binding, const std::string& value)
{
    entries_ += std::string(entries_.empty() ? "" : ",") + R"({"type":")" + type + R"(","title":"t","identifier":")"
        + binding + R"(","value":")" + value + "\"}";
    ++entryTotal_;
}

std::string GeneratedPackage::text(const std::string& binding, int size)
{
    entry("public.plain-text", binding, "Text for " + binding);
    if (landing_)
        html_ += "<div class=\"s" + std::to_string(size) + "\">Text for " + binding + "</div>";
    return node("text", ",\"content\":\"" + binding + "\",\"font\":{\"fontSize\":" + std::to_string(size) + "}");
}

std::string GeneratedPackage::textsTree(int textCount)
{
    html_ += "<div class=\"column texts\">";
    std::string texts;
    for (int i = 0; i < textCount; ++i) {
        if (i)
            texts += ',';
        texts += text("gen.t" + std::to_string(i), 13);
    }
    std::string root = node("vstack", ",\"spacing\":2,\"views\":[" + texts + "]");
    html_ += "</div>";
    return root;
}

std::string GeneratedPackage::rowsTree()
{
    std::string rowsJSON;
    html_ += "<div class=\"column rows\">";
    // The header's texts come first in the column, as in the page; each text in its own
    // statement, so that the HTML has them in the page's order.
    std::string header = text("gen.title", 34);
    header += "," + text("gen.subtitle", 17);
    header += "," + text("gen.note", 13);
    header += "," + text("gen.credit", 11);
    const std::string assets = folder_.filename().string() + "/assets/";
    for (int row = 0; row < rows_; ++row) {
        std::string cards;
        html_ += "<div class=\"row\">";
        for (int card = 0; card < cardsPerRow; ++card) {
            const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
            entry("public.image", key + ".picture", pictures[card]);
            html_ += "<div class=\"card\"><img src=\"" + assets + pictures[card] + "\" alt=\"\">";
            std::string children = node("image", ",\"content\":\"" + key + ".picture\",\"width\":64,\"height\":40");
            children += "," + text(key + ".title", 13);
            children += "," + text(key + ".text", 11);
            children
                += "," + node("color", R"(,"height":4,"color":{"colorSelection":"Hexadecimal","hexValue":"F2A65A"})");
            html_ += "<div class=\"band\"></div></div>";
            if (card)
                cards += ',';
            cards += node("vstack", ",\"spacing\":4,\"views\":[" + children + "]");
        }
        html_ += "</div>";
        if (row)
            rowsJSON += ',';
        rowsJSON += node("hstack", ",\"spacing\":12,\"views\":[" + cards + "]");
    }
    html_ += "</div>";
    std::string root = node("vstack", ",\"spacing\":6,\"views\":[" + header + "," + rowsJSON + "]");
    if (scrolling_)
        root = node("scrollView", ",\"scrollDirection\":\"vertical\",\"views\":[" + root + "]");
    return root;
}

void GeneratedPackage::addPages(core::Package& package, const std::string& landingTree, std::optional<Size> window)
{
    std::vector<std::shared_ptr<vitrane::core::Page>> pages;
    for (int index = 0; index < pageCount; ++index) {
        auto page = vitrane::core::Page::make(foundation::UUID::random());
        page->settings->setName("Page " + std::to_string(index));
        std::string tree = landingTree;
        if (index > 0) {
            std::string texts;
            for (int i = 0; i < 10; ++i) {
                if (i)
                    texts += ',';
                texts += text("gen.p" + std::to_string(index) + ".t" + std::to_string(i), 13);
            }
            tree = node("vstack", ",\"views\":[" + node("hstack", ",\"views\":[" + texts + "]") + "]");
        }
        page->setDecodedViewData(vitrane::ui::ViewData::decodeTree(tree).value());
        pages.push_back(page);
        package.pageIdentifiers.push_back(page->identifier());
    }
    package.addPages(pages);
    package.settings()->setLandingPage(pages.front()->identifier());
    auto& frame = pages.front()->settings->windowData.appearance.frame;
    if (window) {
        frame.width = frame.maxWidth = window->width;
        frame.height = frame.maxHeight = window->height;
    }
    window_ = Size{frame.width, frame.height};
}

void GeneratedPackage::addContent(core::Package& package)
{
    for (int i = entryTotal_; i < entryCount; ++i)
        entry("public.plain-text", "gen.extra" + std::to_string(i), "Extra text " + std::to_string(i));
    const std::string content = R"({"contentData":[{"title":"g","identifier":"gen","entries":[)" + entries_ + "]}]}";
    for (const char* locale : {"en_CA", "fr_CA"})
        package.contentDataForAllLocales()[locale] = std::make_shared<vitrane::core::ContentData>(
            foundation::coding::decode<vitrane::core::ContentData>(content).value());
}

void GeneratedPackage::write(core::Package& package)
{
    package.url = folder_;
    const auto written = package.write(true, false);
    while (!written.isCompleted())
        g_main_context_iteration(nullptr, FALSE);
    if (const auto failure = *written.peek()) {
        std::fprintf(stderr, "the generated package was not written: %s\n", failure->description().c_str());
        std::exit(1);
    }
    fs::remove_all(folder_ / "assets");
    fs::copy(examplePackageFolder() / "assets", folder_ / "assets", fs::copy_options::recursive);
    fs::copy_file(runtimePreviewSettingsFile(examplePackageFolder()), runtimePreviewSettingsFile(folder_),
        fs::copy_options::overwrite_existing);
    writeHtml(html_);
}

void GeneratedPackage::writeHtml(const std::string& body) const
{
    // Pango's line height for DejaVu Sans is its ascent and descent, as CSS's "normal" is.
    std::ofstream(htmlFile()) << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Generated</title><style>
html, body { margin: 0; height: 100%; background: #FFFFFF; color: #000000; }
body { font-family: "DejaVu Sans"; overflow-y: )"
                              << (scrolling_ ? "auto" : "hidden") << R"(; }
.column { display: flex; flex-direction: column; align-items: center; }
.rows { gap: 6px; } .texts { display: inline-flex; gap: 2px; }
.row { display: flex; align-items: center; gap: 12px; align-self: stretch; }
.card { flex: 1 1 0; display: flex; flex-direction: column; align-items: center; gap: 4px; }
.card img { width: 64px; height: 40px; }
.band { height: 4px; align-self: stretch; background: #F2A65A; }
.s34 { font-size: 34px; } .s17 { font-size: 17px; } .s13 { font-size: 13px; } .s11 { font-size: 11px; }
</style></head><body>)" << body
                              << R"(<script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() =>
  console.log("First frame of page " + document.title + " at " + (performance.now() / 1000).toFixed(2)
    + " s after the navigation"))));
</script></body></html>
)";
}

const GeneratedPackage& generated()
{
    static const GeneratedPackage package;
    return package;
}

const GeneratedPackage& generatedWithNodes(int nodes)
{
    if (rowsFor(nodes) == generated().rows())
        return generated();
    static std::map<int, std::unique_ptr<GeneratedPackage>> packages;
    auto& package = packages[rowsFor(nodes)];
    if (!package)
        package = std::make_unique<GeneratedPackage>(0, std::nullopt, rowsFor(nodes));
    return *package;
}

const GeneratedPackage& scrollingPackageWithNodes(int nodes)
{
    static std::map<int, std::unique_ptr<GeneratedPackage>> packages;
    auto& package = packages[rowsFor(nodes)];
    if (!package)
        package = std::make_unique<GeneratedPackage>(0, std::nullopt, rowsFor(nodes), true);
    return *package;
}

const GeneratedPackage& textsPackage()
{
    static const GeneratedPackage package(coldTextCount);
    return package;
}

const GeneratedPackage& oneTextPackage()
{
    static const GeneratedPackage package(1);
    return package;
}

} // namespace vitrane::bench
