#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/utilities/UUID.h"

namespace vitrane::ui {

// Which pages are shown on top of each other on one page, pushed on a navigation stack or
// presented modally, and which page was on top before the last change. Bookkeeping only: views
// read it to name the previous page in the page-load event; it never shows or hides anything.
// Owned by the page's store; main thread only.
class PagePresentationState {
public:
    struct Page {
        // The root node's identifier, the navigation destination's, or the presenter's choice.
        foundation::UUID identifier;
        std::string name;
        bool isModal = false;
        // The modal page under which this page was pushed, directly or through other pushed pages.
        std::optional<foundation::UUID> presentedOnModal;

        Page(foundation::UUID identifier, std::string name, bool isModal);

        // Whether a page stands for the same presentation; where it was pushed does not count.
        bool operator==(const Page& other) const;
        // The type and every field with its value.
        std::string description() const;
    };

    PagePresentationState() = default;

    const std::vector<Page>& pages() const { return pages_; }
    void setPages(std::vector<Page> pages) { pages_ = std::move(pages); }
    const std::optional<Page>& previousPage() const { return previousPage_; }
    void setPreviousPage(std::optional<Page> page) { previousPage_ = std::move(page); }

    // The previous page's name; callers that need a text use "default" without one.
    std::optional<std::string> previousPageName() const;
    // The top page's name, "default" while no page is shown.
    std::string currentPageName() const;

    // Makes the page the only one; the previous page stays.
    void setRootPage(Page page);
    // Puts the page on top; it inherits the modal page the top page was shown on, or the top page
    // itself when that is modal (with no pages, the same holds for the previous page).
    void push(Page page);
    // Removes the topmost equal page and every page above it; a page that is not shown is
    // reported and changes nothing.
    void poppedPage(const Page& page);
    void presentModal(Page page);
    // Removes the topmost equal modal page and every page above it; the top page becomes the
    // previous page even when the modal page is not shown.
    void dismissModal(Page page);

private:
    // Index of the topmost page equal to the probe.
    std::optional<std::size_t> topmostIndex(const Page& probe) const;
    std::optional<Page> topPage() const;

    std::vector<Page> pages_;
    std::optional<Page> previousPage_;
};

} // namespace vitrane::ui
