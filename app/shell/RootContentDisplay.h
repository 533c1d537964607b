#pragma once

#include <memory>
#include <string>

#include "app/shell/ContentControllerPorts.h"
#include "app/shell/SignKitDisplay.h"

namespace vitrane::app {

class RootViewController;
class ScreenSaverDisplays;

// The screen as the content controller and the web bridge's application side ask it: the root
// view controller's document, document view and content reset, the window manager's landing
// window (the root view controller's), and the screensaver windows. Each operation forwards to
// the controller that owns it. The web views' presenters are those registered with the shared
// bridge web session, when that is the installed web session. Main thread only.
class RootContentDisplay final : public ContentControllerDisplay, public SignKitDisplay {
public:
    // Both are held strongly: the display lives as long as the controllers that ask it.
    RootContentDisplay(std::shared_ptr<RootViewController> root, std::shared_ptr<ScreenSaverDisplays> screenSavers);

    // ContentControllerDisplay and SignKitDisplay
    std::shared_ptr<Document> currentDocument() override;

    // ContentControllerDisplay
    std::shared_ptr<Document> documentViewControllerDocument() override;
    std::shared_ptr<DocumentViewDisplayModel> displayModel() override;
    void clearDocumentViewController() override;
    void removeDocumentViewControllers() override;
    void clearCurrentDocument() override;
    void closeDocument(const std::shared_ptr<Document>& document) override;
    foundation::Future<std::monostate> openDocument(
        const std::filesystem::path& url, std::optional<foundation::UUID> waitingForClosureOfPackage) override;
    foundation::Future<std::monostate> resetContent() override;
    void showPage(const std::shared_ptr<core::Page>& page) override;
    void showScreenSavers() override;
    void closeScreenSavers() override;

    // SignKitDisplay
    std::shared_ptr<DocumentViewDisplayModel> documentViewDisplayModel() override;
    void resetContent(std::function<void()> completion) override;
    ui::NativeViewPresenter presenter(const std::string& webViewIdentifier) override;

    const std::shared_ptr<RootViewController>& rootViewController() const { return root_; }
    const std::shared_ptr<ScreenSaverDisplays>& screenSavers() const { return screenSavers_; }

private:
    std::shared_ptr<RootViewController> root_;
    std::shared_ptr<ScreenSaverDisplays> screenSavers_;
};

} // namespace vitrane::app
