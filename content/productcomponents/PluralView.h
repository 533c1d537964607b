#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class PackageContentProvider;

// The view of a plural view node: its second child when the bound content stands for several
// products, else its first, drawn with the node's provider. The choice is made once, when the
// builder makes the view. A chosen child that does not exist shows as a blank node.
class PluralView final : public platform::ui::Component {
public:
    PluralView(
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider, bool isPlural);

    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    const std::shared_ptr<PackageContentProvider>& contentProvider() const { return contentProvider_; }
    bool isPlural() const { return isPlural_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "PluralView"; }
    std::string arguments() const override { return isPlural_ ? "plural" : "singular"; }

private:
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    bool isPlural_;
};

} // namespace vitrane::core
