#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/ViewNode.h"
#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// A section of a list or form: its header, content and footer nodes through the factory, each
// with the section's own provider and geometry, on the section node's colour (through its
// variations, centred) when that resolves. The parts carry their own common behaviour; the
// section adds none.
class SectionView final : public NodeView {
public:
    SectionView(std::shared_ptr<ViewData> data, std::shared_ptr<ViewData> header, std::shared_ptr<ViewData> footer,
        std::shared_ptr<ViewData> sectionContent, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry);

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;

    std::shared_ptr<ViewData> header_;
    std::shared_ptr<ViewData> footer_;
    std::shared_ptr<ViewData> sectionContent_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

} // namespace vitrane::ui
