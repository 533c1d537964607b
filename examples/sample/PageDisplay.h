#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/description/View.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::examples {

struct SamplePage;

// What a window shows for one page: the page's view tree under its root view, with the page's
// own store and the package's content provider, or an error page when the page cannot be read.
// The view holds what it needs; the fields are kept for whoever inspects the page.
struct PageDisplay {
    platform::ui::View view;
    // Null on an error page.
    std::shared_ptr<ui::ViewData> root;
    std::shared_ptr<ui::CompositeSettings> settings;
    // Set on an error page: the file and the reason.
    std::optional<std::string> error;
};

// Reads the page's view tree ("viewData.json") and its properties (the page's state records)
// and builds its root view. A tree that does not decode gives the error page naming the file
// and the reason; unreadable properties only cost the state records (logged).
PageDisplay displayPage(const SamplePage& page, std::shared_ptr<ui::ContentProvider> contentProvider);

// The page of a package folder with this name (the start page when none is given), with a
// provider of the package's content in the locale. A package that cannot be read, or a name
// that no page has, gives an error page saying so.
PageDisplay displayPackagePage(
    const std::filesystem::path& packageFolder, const std::optional<std::string>& pageName, const std::string& locale);

// The root view of a page: the node's page root view (which builds it through the view
// factory), with the page's store in the environment of everything below it.
platform::ui::View pageRootView(std::shared_ptr<ui::ViewData> root,
    std::shared_ptr<ui::ContentProvider> contentProvider, std::shared_ptr<ui::CompositeSettings> settings);

// A page that says what could not be shown: a title, the file concerned and the reason.
platform::ui::View errorPageView(std::string_view title, const std::filesystem::path& file, std::string_view reason);

} // namespace vitrane::examples
