#include "content/builder/PackageImport.h"

#include "content/builder/ComponentSettingsEditing.h"
#include "content/builder/ProjectEditing.h"
#include "content/components/Component.h"
#include "content/dataservices/SystemDataService.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

foundation::Future<Package::Done> prepareForImport(Package& package)
{
    const auto& settings = package.settings();
    const auto& current = settings->quelmProject();
    if (current) {
        if (auto known = SystemDataService::shared()->quelmProjectWithID(current->id()))
            settings->setQuelmProject(std::move(known));
    }
    const auto project = settings->quelmProject() ? settings->quelmProject() : QuelmProject::empty();
    const auto group = project->dsGroup().id;
    package.contentVersion = 0;
    for (const auto& page : package.pages()) {
        page->contentVersion = 0;
        page->status = Page::Status::draft;
        page->quelmDsGroup = group;
        page->settings->setQuelmProject(project);
    }
    for (const auto& component : package.allComponents()) {
        component->status = Component::Status::draft;
        component->contentVersion = 0;
        component->quelmDsGroup = group;
        // A component edits its own copy of its project.
        setQuelmProject(*component->settings, copyOf(*project));
    }
    package.assignStatus(Package::Status::draft);
    return package.write(false, false).map([](const Package::Failure& failure) {
        if (failure)
            ui::SystemEventManager::shared()->send(
                ui::SystemEventType::error, "Error preparing to import package: " + failure->description());
        return Package::Done{};
    });
}

bool isInEditableStatus(const Package& package)
{
    using Status = Package::Status;
    switch (package.status()) {
    case Status::local:
    case Status::draft:
    case Status::rejected:
    case Status::deleted:
    case Status::failed:
        return true;
    default:
        return false;
    }
}

bool isInFinalReviewOrApproved(const Package& package)
{
    const auto text = rawValue(package.status());
    return text == "FINAL-REVIEW" || text == "APPROVED";
}

} // namespace vitrane::core
