#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"

namespace platform {
class UrlOpener;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// A link: a description and a button side by side (or one above the other); a tap on the button
// part opens the node's text, as an address, in the application the system chooses for it: web
// addresses only (http, https) unless another opener is given; any other is refused and logged. The
// button node does what it does on a tap as well. When no application can open the address the
// link may hide itself altogether. Whether it can is asked again at every evaluation.
class LinkButtonView final {
public:
    LinkButtonView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ViewData> descriptionView, std::shared_ptr<ViewData> buttonView,
        std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry,
        std::shared_ptr<const platform::UrlOpener> opener = nullptr);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // The address: the node's text with the page's state records.
    std::string linkText() const;
    // Whether the text is an address and the system has an application for it.
    bool isValidLink() const;
    // An invalid link hides when its node (resolved) asks it to.
    bool shouldHide() const;
    // Asks the system to open the address as the text now is; nothing when it is not an address.
    void openLink() const;

    platform::ui::View body() const;

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ViewData> descriptionView_;
    std::shared_ptr<ViewData> buttonView_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<platform::ui::GeometryProxy> geometry_;
    std::shared_ptr<const platform::UrlOpener> opener_;
};

// The link of a node with its description and button nodes, with the page's store from the
// environment and the desktop's handlers. Evaluated again when the node changes; above any page
// nothing is shown.
platform::ui::View linkButtonView(std::shared_ptr<ViewData> data, std::shared_ptr<ViewData> descriptionView,
    std::shared_ptr<ViewData> buttonView, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
