#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// Shows nothing. Hands the node's content (through its variations) to the provider, which
// publishes its value in every locale of the package under the node's published value name (the
// upper-case text of its identifier when that is empty). Nothing is published for empty content,
// nor again while the name and the content are those this node last published: publishing
// announces new content, which makes the page evaluate its views, this one among them, again.
// Evaluated again when the node announces a change. Main thread only.
class LocaleValueResolverView final : public platform::ui::Component {
public:
    LocaleValueResolverView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // The publication the view makes; true when it asked the provider to publish.
    static bool publishLocalizedContent(const std::shared_ptr<ViewData>& node, const ContentProvider& contentProvider);

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
