#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/textviews/TextGeneratorViewManager.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The view of a text-generator node: generating is all it does, once per view value (the factory
// makes a new one whenever the node or the page changes). It draws nothing and takes no room,
// but carries the behaviour every view shares. Its children are never shown.
class TextGeneratorView final : public platform::ui::Component {
public:
    TextGeneratorView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CompositeSettings> settings);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }
    const TextGeneratorViewManager& manager() const { return manager_; }

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    TextGeneratorViewManager manager_;
};

} // namespace vitrane::ui
