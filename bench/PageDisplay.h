#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/description/View.h"

namespace vitrane::core {
class Package;
class PackageContentProvider;
class Page;
} // namespace vitrane::core
namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::bench {

// What a window shows for one page of a package: the page's view tree under its root view, with
// the page's own store and a package content provider, or an error page when the package or the
// page cannot be shown. The view holds what it needs; the fields are kept for whoever inspects
// the page.
struct PageDisplay {
    platform::ui::View view;
    // Null when the package did not open.
    std::shared_ptr<core::Package> package;
    // Null on an error page.
    std::shared_ptr<core::PackageContentProvider> provider;
    std::shared_ptr<core::Page> page;
    std::shared_ptr<ui::ViewData> root;
    std::shared_ptr<ui::CompositeSettings> settings;
    // Set on an error page: the file or folder and the reason.
    std::optional<std::string> error;
};

// The page of an opened package: its tree decoded from the page's bytes (only this page's tree is
// decoded), shown through a package content provider. A tree that does not decode gives the error
// page naming the page's file and the reason.
PageDisplay displayPage(const std::shared_ptr<core::Package>& package, const std::shared_ptr<core::Page>& page);

// Opens the package folder (see openPackage) and shows the page with this name or identifier, or
// without one the package's landing page (its first page when the landing page is none of its
// pages), in the locale asked for when the package's store supports it (else its store's locale,
// and the refusal logged). A package that does not open, or a name no page has, gives an error
// page saying so.
PageDisplay displayPackagePage(const std::filesystem::path& packageFolder, const std::optional<std::string>& pageName,
    const std::optional<std::string>& locale = std::nullopt);

// The root view of a page: the node's composite view through the provider, with the page's store
// in the environment of everything below it. The page is evaluated afresh whenever the package's
// locale is refreshed ("LocaleOverlayModel.refreshForLocale") or custom content changes
// ("customContentUpdated"), as the page document's view does.
platform::ui::View pageRootView(std::shared_ptr<ui::ViewData> root,
    std::shared_ptr<ui::ContentProvider> contentProvider, std::shared_ptr<ui::CompositeSettings> settings);

// A page that says what could not be shown: a title, the file or folder concerned and the reason.
platform::ui::View errorPageView(std::string_view title, const std::filesystem::path& file, std::string_view reason);

} // namespace vitrane::bench
