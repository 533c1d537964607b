#include "app/shell/RootContentDisplay.h"

#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenSaverDisplays.h"
#include "app/shell/WindowManager.h"
#include "webbridge/views/BridgeWebSession.h"

namespace vitrane::app {

RootContentDisplay::RootContentDisplay(
    std::shared_ptr<RootViewController> root, std::shared_ptr<ScreenSaverDisplays> screenSavers)
    : root_(std::move(root))
    , screenSavers_(std::move(screenSavers))
{
}

std::shared_ptr<Document> RootContentDisplay::currentDocument()
{
    return root_->currentDocument();
}

std::shared_ptr<Document> RootContentDisplay::documentViewControllerDocument()
{
    const auto model = documentViewDisplayModel();
    return model ? model->document() : nullptr;
}

std::shared_ptr<DocumentViewDisplayModel> RootContentDisplay::displayModel()
{
    return root_->displayModel();
}

void RootContentDisplay::clearDocumentViewController()
{
    root_->clearDocumentViewController();
}

void RootContentDisplay::removeDocumentViewControllers()
{
    root_->removeDocumentViewControllers(nullptr);
}

void RootContentDisplay::clearCurrentDocument()
{
    root_->setCurrentDocument(nullptr);
}

void RootContentDisplay::closeDocument(const std::shared_ptr<Document>& document)
{
    root_->closeDocument(document);
}

foundation::Future<std::monostate> RootContentDisplay::openDocument(
    const std::filesystem::path& url, std::optional<foundation::UUID> waitingForClosureOfPackage)
{
    std::optional<std::string> waiting;
    if (waitingForClosureOfPackage)
        waiting = waitingForClosureOfPackage->uuidString();
    return root_->openDocument(url, std::move(waiting)).map([](const std::shared_ptr<Document>&) {
        return std::monostate{};
    });
}

foundation::Future<std::monostate> RootContentDisplay::resetContent()
{
    return root_->resetContent().map([](const std::shared_ptr<Document>&) { return std::monostate{}; });
}

void RootContentDisplay::showPage(const std::shared_ptr<core::Page>& page)
{
    if (const auto& windows = root_->windowManager())
        windows->showPage(page);
}

void RootContentDisplay::showScreenSavers()
{
    if (!screenSavers_)
        return;
    screenSavers_->showScreenSavers();
    // A store that has closed keeps its dark screen over everything, a screensaver that starts
    // after it too (its windows open above the others).
    root_->raiseOverlay();
}

void RootContentDisplay::closeScreenSavers()
{
    if (screenSavers_)
        screenSavers_->closeScreenSavers();
}

std::shared_ptr<DocumentViewDisplayModel> RootContentDisplay::documentViewDisplayModel()
{
    const auto& controller = root_->documentViewController();
    return controller ? controller->displayModel() : nullptr;
}

void RootContentDisplay::resetContent(std::function<void()> completion)
{
    root_->resetContent().onCompleteOnMain([completion = std::move(completion)](const std::shared_ptr<Document>&) {
        if (completion)
            completion();
    });
}

ui::NativeViewPresenter RootContentDisplay::presenter(const std::string& webViewIdentifier)
{
    const auto session = std::dynamic_pointer_cast<webbridge::BridgeWebSession>(ui::WebSession::shared());
    return session ? session->presenter(webViewIdentifier) : ui::NativeViewPresenter();
}

} // namespace vitrane::app
