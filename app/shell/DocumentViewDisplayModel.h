#pragma once

#include <memory>
#include <optional>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {
class PackageContentProvider;
}
namespace vitrane::ui {
class CompositeSettings;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::app {

class Document;
class Lifecycle;

// The model of one shown page of the open document: the page root shown (replacing it re-renders
// the page) and the node selected for the builder's selection overlay. Main thread only.
class DocumentViewDisplayModel : public platform::ObservableObject {
public:
    // Makes the package's content provider (with the lifecycle's request manager) and resets the
    // store's page stack to the page of the root node. The lifecycle is held weakly.
    DocumentViewDisplayModel(std::shared_ptr<Document> document, std::shared_ptr<ui::ViewData> pageViewData,
        std::shared_ptr<ui::CompositeSettings> settings, const std::shared_ptr<Lifecycle>& lifecycle);
    ~DocumentViewDisplayModel() override;

    const std::shared_ptr<Document>& document() const { return document_; }
    const std::shared_ptr<core::PackageContentProvider>& packageContentProvider() const
    {
        return packageContentProvider_;
    }
    const std::shared_ptr<ui::CompositeSettings>& settings() const { return settings_; }
    std::shared_ptr<Lifecycle> lifecycle() const { return lifecycle_.lock(); }

    platform::Published<std::shared_ptr<ui::ViewData>> pageViewData;
    platform::Published<std::optional<foundation::UUID>> selectedViewDataId{this};

private:
    std::shared_ptr<Document> document_;
    std::shared_ptr<ui::CompositeSettings> settings_;
    std::shared_ptr<core::PackageContentProvider> packageContentProvider_;
    std::weak_ptr<Lifecycle> lifecycle_;
};

} // namespace vitrane::app
