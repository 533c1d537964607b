#pragma once

// The page benchmark's generated package: a landing page of rows of picture cards (or of bound
// texts), 199 more pages and two locales of content, written through the package model's writers,
// with the landing page as static HTML beside it for the browsers.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::core {
class Package;
class Page;
} // namespace vitrane::core

namespace vitrane::bench {

constexpr int cardsPerRow = 4;
// A header of 4 texts and the column, then rows of a stack and 4 cards of 5 nodes each.
constexpr int headerNodes = 5, nodesPerRow = 1 + cardsPerRow * 5;
// The rows of a landing page of about `nodes` nodes (2,000: 95 rows).
constexpr int rowsFor(int nodes)
{
    return std::max(1, (nodes - headerNodes + nodesPerRow / 2) / nodesPerRow);
}

// Writes a package through the package model's writers: a landing page of rows of cards
// (a column of 4 header texts + `rowCount` rows x (row + 4 x (card, picture, two texts, band)):
// 2,000 nodes for 95 rows, each text and picture bound to content), or with `textCount` a landing
// page of that many bound texts in one stack; 199 more pages of 12 nodes; every locale holding
// `entryCount` entries (the landing page's among them). The example's pictures and preview
// selections go with it.
// Beside it, the landing page as a static HTML page for the browsers (htmlFile()), written from the
// same nodes: the same texts in the same font (DejaVu Sans, sizes in pixels as the program's), the
// package's own picture files, the rows laid out as the program lays them out (the page's column at
// the window's top left, as wide as its widest row, its children centred in it; cards sharing a
// row's width, their bands as wide as the card), black on white. Its script writes
// "First frame of page ..." to the console after the first frame drawn once everything loaded.
class GeneratedPackage {
public:
    static constexpr int pageCount = 200;
    static constexpr int entryCount = 20000;

    // `scrolling`: the landing page's column inside a vertical scroll view. `window`: the landing
    // page's window (none: as a page has it by default, 1000 x 800).
    explicit GeneratedPackage(int textCount = 0, std::optional<std::filesystem::path> keptFolder = std::nullopt,
        int rowCount = rowsFor(2000), bool scrolling = false, std::optional<platform::ui::Size> window = std::nullopt);
    ~GeneratedPackage();
    GeneratedPackage(const GeneratedPackage&) = delete;
    GeneratedPackage& operator=(const GeneratedPackage&) = delete;

    // The landing page as a static HTML page, beside the package folder.
    std::filesystem::path htmlFile() const { return std::filesystem::path(folder_).replace_extension(".html"); }

    const std::filesystem::path& folder() const { return folder_; }
    int nodeCount() const { return nodeCount_; }
    int rows() const { return rows_; }
    bool scrolling() const { return scrolling_; }
    // The landing page's window, as the page describes it.
    platform::ui::Size window() const { return window_; }

    // The same rows, described directly.
    platform::ui::View plainView() const;

private:
    // A node's JSON, with the next identifier.
    std::string node(const std::string& type, const std::string& rest);
    // A content entry of every locale.
    void entry(const std::string& type, const std::string& binding, const std::string& value);
    // A text bound to a new entry; on the landing page, its HTML too.
    std::string text(const std::string& binding, int size);
    // The landing page's tree: `textCount` texts in one stack, or else the header and the rows.
    std::string textsTree(int textCount);
    std::string rowsTree();
    // The landing page and the others, added to the package; the landing page's window noted.
    void addPages(core::Package& package, const std::string& landingTree, std::optional<platform::ui::Size> window);
    // The entries, filled up to `entryCount`, as both locales' content.
    void addContent(core::Package& package);
    // The package written to its folder, with the example's pictures and preview selections.
    void write(core::Package& package);
    void writeHtml(const std::string& body) const;

    std::filesystem::path folder_ = std::filesystem::temp_directory_path()
        / ("vitrane-page-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial_++) + ".qvpkg");
    static inline int serial_ = 0;
    bool kept_ = false;
    int rows_;
    bool scrolling_;
    platform::ui::Size window_;
    std::string entries_;
    int entryTotal_ = 0;
    int nodeCount_ = 0;
    // While the package is written: the nodes made so far, and the landing page's HTML, which
    // `text` and the landing page's loops write while they write its nodes.
    int nextNode_ = 0;
    std::string html_;
    bool landing_ = true;
};

// The generated package of 2,000 nodes, written at its first use.
const GeneratedPackage& generated();
// The generated package whose landing page has about `nodes` nodes, written at its first use.
const GeneratedPackage& generatedWithNodes(int nodes);
// The same, its column inside a scroll view.
const GeneratedPackage& scrollingPackageWithNodes(int nodes);

constexpr int coldTextCount = 10000;

// The landing page of 10,000 bound texts, and its measure: the same package with one text.
const GeneratedPackage& textsPackage();
const GeneratedPackage& oneTextPackage();

} // namespace vitrane::bench
