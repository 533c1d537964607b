#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/productcomponents/PersonalizedCompareData.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;
class PersonalizedCompareManager;

// The view of a personalised-compare node: the ready, loading or error child (by the manager's
// state), the ready one with the compare link as the provider's QR-code text. Each appearance asks
// for a new link and each disappearance resets the manager; a device selected meanwhile is
// published into the environment under the node's selection property, runs the node's selection
// actions and goes on the process-wide selection subject. The page store comes from the
// environment.
class PersonalizedCompareView final : public platform::ui::Component {
public:
    // The node's manager from the registry and the node's first three children (a new blank node
    // for each one missing).
    static platform::ui::View make(
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider);

    PersonalizedCompareView(std::shared_ptr<PersonalizedCompareManager> manager, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<ui::ViewData> readyViewData, std::shared_ptr<ui::ViewData> loadingViewData,
        std::shared_ptr<ui::ViewData> errorViewData, std::shared_ptr<PackageContentProvider> contentProvider);

    // For variation resolution (VariableCustomDataAccessor): the settings of the manager's node,
    // else the default record.
    const ui::ViewData& viewData() const { return *viewData_; }
    PersonalizedCompareData customData() const;
    const ui::ContentProvider& contentProvider() const;

    const std::shared_ptr<PersonalizedCompareManager>& manager() const { return manager_; }
    const std::shared_ptr<ui::ViewData>& readyViewData() const { return readyViewData_; }
    const std::shared_ptr<ui::ViewData>& loadingViewData() const { return loadingViewData_; }
    const std::shared_ptr<ui::ViewData>& errorViewData() const { return errorViewData_; }

    // Publishes a selected device (none and the empty text are ignored) with the page's store.
    void handleSelection(
        const std::optional<std::string>& identifier, const std::shared_ptr<ui::CompositeSettings>& settings) const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "PersonalizedCompareView"; }

private:
    std::shared_ptr<PersonalizedCompareManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<ui::ViewData> readyViewData_;
    std::shared_ptr<ui::ViewData> loadingViewData_;
    std::shared_ptr<ui::ViewData> errorViewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
