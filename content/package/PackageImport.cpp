#include "content/components/Component.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/files/Workspace.h"
#include "content/model/QuelmProject.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

using foundation::AnyError;

// The on-device preview record of a package without runtime selections, pretty-printed with
// sorted keys.
foundation::Result<std::string, AnyError> onDevicePreviewText(const Package& package)
{
    using Outcome = foundation::Result<std::string, AnyError>;
    auto text = encodeJSON(OnDevicePreviewSettings(package, nullptr));
    if (text.isFailure())
        return Outcome::failure(AnyError(text.error()));
    return Outcome::success(std::move(text.value()));
}

} // namespace

foundation::Future<Package::Done> Package::prepareForImport()
{
    const auto& current = settings()->quelmProject();
    if (current) {
        if (auto known = SystemDataService::shared()->quelmProjectWithID(current->id()))
            settings()->setQuelmProject(std::move(known));
    }
    const auto project = settings()->quelmProject() ? settings()->quelmProject() : QuelmProject::empty();
    const auto group = project->dsGroup().id;
    contentVersion = 0;
    for (const auto& page : pages_) {
        page->contentVersion = 0;
        page->status = Page::Status::draft;
        page->quelmDsGroup = group;
        page->settings->setQuelmProject(project);
    }
    for (const auto& component : allComponents()) {
        component->status = Component::Status::draft;
        component->contentVersion = 0;
        component->quelmDsGroup = group;
        // A component edits its own copy of its project.
        component->settings->setQuelmProject(project->copy());
    }
    assignStatus(Status::draft);
    return write(false, false).map([](const Failure& failure) {
        if (failure)
            ui::SystemEventManager::shared()->send(
                ui::SystemEventType::error, "Error preparing to import package: " + failure->description());
        return Done{};
    });
}

bool Package::isInEditableStatus() const
{
    switch (status()) {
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

bool Package::isInFinalReviewOrApproved() const
{
    const auto text = rawValue(status());
    return text == "FINAL-REVIEW" || text == "APPROVED";
}

std::optional<std::filesystem::path> Package::writeOnDevicePreviewFile() const
{
    const auto folder = Workspace::shared().packagesURL();
    const auto file = folder / (identifierString() + ".qvpreview");
    const auto fail = [](const std::string& message) -> std::optional<std::filesystem::path> {
        ui::SystemEventManager::shared()->send(ui::SystemEventType::error, message);
        return std::nullopt;
    };
    // The packages folder is made on demand; a file that was not written is not handed out.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(error.message());
    auto text = onDevicePreviewText(*this);
    if (text.isFailure())
        return fail(text.error().description());
    if (const auto failure = writePackageFile(file, text.value()))
        return fail(failure->description());
    return file;
}

} // namespace vitrane::core
