#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/complex/RuntimeURLGeneratorData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;
class RuntimeURLGeneratorManager;

// The view of a runtime-URL node: its ready, loading or error child (node children 0, 1, 2; a
// blank node where one is missing) by the manager's state, centred in a column. Each appearance
// asks for a new link with the page's store from the environment; leaving the screen forgets it.
// The ready child's QR codes show the link through the provider's QR-code address.
class RuntimeURLGeneratorView final : public platform::ui::Component {
public:
    // The node's shared manager, made with this provider's package and request manager when the
    // node has none yet; nothing for a missing node.
    static platform::ui::View make(
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider);

    RuntimeURLGeneratorView(std::shared_ptr<PackageContentProvider> contentProvider,
        std::shared_ptr<RuntimeURLGeneratorManager> manager, std::shared_ptr<ui::ViewData> viewData);

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    // The manager's node's settings; the default record when its general data does not read.
    RuntimeURLGeneratorData customData() const;
    const ui::ContentProvider& contentProvider() const;
    const std::shared_ptr<RuntimeURLGeneratorManager>& manager() const { return manager_; }

    // The kind's template: a custom node with the default settings and its ready, loading and
    // error columns.
    static std::shared_ptr<ui::ViewData> templateViewData();
    static std::string_view displayName() { return "Runtime URL Generator"; }
    static std::string_view displayTitle() { return "Runtime URL Generator"; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "RuntimeURLGeneratorView"; }

private:
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<RuntimeURLGeneratorManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
};

} // namespace vitrane::core
