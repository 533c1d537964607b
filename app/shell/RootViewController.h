#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/Document.h"
#include "app/ports/LifecyclePorts.h"
#include "app/shell/OverlayView.h"
#include "foundation/future/Future.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform {
class NotificationCenter;
}
namespace vitrane::core {
struct RuntimePreviewSettings;
}

namespace vitrane::app {

class DocumentViewController;
class DocumentViewDisplayModel;
class Lifecycle;
class WindowManager;

// The names of the store-mode notifications.
struct StoreModeNotificationName {
    static constexpr std::string_view blackoutModeDidBegin = "QVA.blackoutModeDidBegin";
    static constexpr std::string_view normalModeDidBegin = "QVA.normalModeDidBegin";
};

// The holder of the open content package: opens a document for a package folder and keeps it
// (weakly) as the current document, makes the document view controller whose display model the
// full-screen content shows, hands the document to the window manager and opens the landing
// page's window; closes and reopens documents, resets the content, and puts up or removes the
// full-screen covers of the store modes. Every change of the current document is published
// (`currentDocumentPublished`). Main thread only.
class RootViewController : public platform::ObservableObject,
                           public LifecycleRootView,
                           public std::enable_shared_from_this<RootViewController> {
public:
    static constexpr std::string_view uiTestArgument = "setupForPackageCanLoadUITest";

    struct Collaborators {
        std::weak_ptr<Lifecycle> lifecycle{};
        std::shared_ptr<WindowManager> windowManager{};
        // The process arguments (without the program).
        std::vector<std::string> arguments{};
        // The test package opened under the UI-test argument; the folders' test package when not
        // given.
        std::function<std::optional<std::filesystem::path>()> testPackageURL{};
        // The bundled "Landing" test package opened when the view loads under the UI-test
        // argument; none when not given.
        std::function<std::optional<std::filesystem::path>()> bundledLandingPackage{};
        // Answers (later, on the main queue) whether at least one configuration profile is
        // installed; the configuration's installed profiles when not given.
        std::function<void(std::function<void(bool)>)> checkInstalledProfiles{};
        // Told of the runtime preview settings of each document's package.
        std::function<void(const core::RuntimePreviewSettings&)> setAppliedRuntimePreviewSettings{};
        // The documents' own collaborators.
        Document::Collaborators documentCollaborators{};
        // Looks up the quiet-hours message; its default text when not given.
        OverlayView::Localizer localizer{};
        // The main screen's size; mainScreenSize() when not given.
        std::function<std::optional<platform::ui::Size>()> mainScreenSize{};
        // Whether covers open windows of their own (false: the view is made, no window).
        bool showsOverlayWindows = true;
        // The notification centre posted to; the default centre when not given.
        platform::NotificationCenter* notificationCenter = nullptr;
    };

    static std::shared_ptr<RootViewController> make(Collaborators collaborators);
    ~RootViewController() override;
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // Under the UI-test argument, opens the bundled "Landing" package.
    void viewDidLoad();

    // Opens the package folder as the current document, makes its view controller, hands it to
    // the window manager and opens the landing page's window. Completes on the main queue with the
    // document, or null (after the error event) when it did not open or nothing was opened. The
    // package identifier is accepted and not used.
    foundation::Future<std::shared_ptr<Document>> openDocument(
        const std::filesystem::path& packageURL, std::optional<std::string> waitingForClosureOfPackage = std::nullopt);
    // Why the last open that found no package failed (the import's error); none after an open
    // that gave a document, and before any open.
    const std::optional<std::string>& lastOpenFailure() const { return lastOpenFailure_; }
    // Configures the document and makes a document view controller for its landing page (the
    // builder's selected page in builder preview, the first page when the landing page is
    // missing, an empty node without pages); its display model becomes `displayModel`.
    std::shared_ptr<DocumentViewController> makeDocumentViewController(
        const std::shared_ptr<Document>& document, const std::shared_ptr<Lifecycle>& lifecycle);
    // Closes the document on a later main-queue turn, then completes with true.
    void closeDocument(const std::shared_ptr<Document>& document, std::function<void(bool)> completion = {});
    // Closes the current document at once.
    void closeCurrentDocument();
    // Reopens the current document's package in the store's default locale; completes with the
    // reopened document, or null.
    foundation::Future<std::shared_ptr<Document>> resetContent();
    // Drops the document view controllers except the given one.
    void removeDocumentViewControllers(const std::shared_ptr<DocumentViewController>& except);

    // The store-mode covers.
    void beginBlackoutMode();
    void beginQuietMode();
    void beginNormalMode();
    // Raises the store-mode cover, when one shows, over the program's other windows (nothing else
    // keeps it on top without a window manager).
    void raiseOverlay() const;

    // The lifecycle, for a controller made before it (the program makes its display layer first
    // and hands it the lifecycle once that exists); held weakly.
    void setLifecycle(std::weak_ptr<Lifecycle> lifecycle) { collaborators_.lifecycle = std::move(lifecycle); }
    // Drops the document view controller (the document and the page windows stay).
    void clearDocumentViewController() { documentViewController_ = nullptr; }

    std::shared_ptr<Document> currentDocument() const { return currentDocument_.get().lock(); }
    // Sets the current document (the content controller's refresh does too) and publishes it.
    void setCurrentDocument(const std::shared_ptr<Document>& document);
    // The current document, announced on every change.
    const platform::Published<std::weak_ptr<Document>>& currentDocumentPublished() const { return currentDocument_; }

    const std::shared_ptr<DocumentViewController>& documentViewController() const { return documentViewController_; }
    const std::shared_ptr<DocumentViewDisplayModel>& displayModel() const { return displayModel_; }
    const std::shared_ptr<OverlayView>& overlayView() const { return overlayView_; }
    // The document view controllers shown (the root's and those made for it).
    const std::vector<std::shared_ptr<DocumentViewController>>& childViewControllers() const { return children_; }
    const std::shared_ptr<WindowManager>& windowManager() const { return collaborators_.windowManager; }

    // LifecycleRootView
    std::shared_ptr<core::Package> currentPackage() override;
    bool recreatePreloadableWebViews() override;

private:
    explicit RootViewController(Collaborators collaborators);
    bool hasArgument(std::string_view argument) const;
    void showOverlay(OverlayView::Mode mode);
    void post(std::string_view name) const;

    Collaborators collaborators_;
    std::shared_ptr<DocumentViewController> documentViewController_;
    std::optional<std::string> lastOpenFailure_;
    platform::Published<std::weak_ptr<Document>> currentDocument_{this};
    std::shared_ptr<OverlayView> overlayView_;
    std::shared_ptr<DocumentViewDisplayModel> displayModel_;
    std::vector<std::shared_ptr<DocumentViewController>> children_;
};

} // namespace vitrane::app
