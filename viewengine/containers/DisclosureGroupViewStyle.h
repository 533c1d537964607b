#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/DisclosureGroup.h"
#include "viewengine/properties/DisclosureGroupConfiguration.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The custom look of a disclosure group: a header of the title and the accessory (turned by the
// configured angle about its centre while open), arranged by the label position, tappable over
// its whole rectangle, toggling with the standard animation and not announced as a button; the
// content, while open, placed against the header by the expansion layout.
class CustomDisclosureGroupStyle final : public platform::ui::DisclosureGroupStyle {
public:
    CustomDisclosureGroupStyle(platform::ui::View accessoryView, DisclosureGroupConfiguration styleConfiguration);

    platform::ui::View makeBody(const platform::ui::DisclosureGroupStyleConfiguration& configuration,
        platform::ui::BodyContext& context) const override;
    std::string name() const override { return "CustomDisclosureGroupStyle"; }

private:
    platform::ui::View accessoryView_;
    DisclosureGroupConfiguration styleConfiguration_;
};

// The title row with the screen-reader label and hint of the node's state: its alternate-state
// description while open, its normal one while closed (each through the variations), bound to
// content with the page's state values; an empty text leaves that attribute out.
platform::ui::View disclosureScreenReader(const platform::ui::View& title, const CompositeSettings& settings,
    bool isExpanded, const ViewData& data, const ContentProvider& contentProvider);

} // namespace vitrane::ui
