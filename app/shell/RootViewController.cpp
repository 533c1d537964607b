#include "app/shell/RootViewController.h"

#include <algorithm>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/WindowManager.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/providers/PackageContentProvider.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

void sendSystemEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

} // namespace

std::shared_ptr<RootViewController> RootViewController::make(Collaborators collaborators)
{
    auto root = std::shared_ptr<RootViewController>(new RootViewController(std::move(collaborators)));
    if (root->collaborators_.windowManager) {
        root->collaborators_.windowManager->setRootViewController(root);
    }
    return root;
}

RootViewController::RootViewController(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

RootViewController::~RootViewController()
{
    if (overlayView_) {
        overlayView_->closeWindow();
    }
}

bool RootViewController::hasArgument(std::string_view argument) const
{
    return std::ranges::find(collaborators_.arguments, argument) != collaborators_.arguments.end();
}

void RootViewController::post(std::string_view name) const
{
    auto* center = collaborators_.notificationCenter ? collaborators_.notificationCenter
                                                     : &platform::NotificationCenter::defaultCenter();
    center->post(std::string(name));
}

void RootViewController::viewDidLoad()
{
    if (!hasArgument(uiTestArgument) || !collaborators_.bundledLandingPackage) {
        return;
    }
    if (auto landing = collaborators_.bundledLandingPackage()) {
        openDocument(*landing);
    }
}

void RootViewController::setCurrentDocument(const std::shared_ptr<Document>& document)
{
    // The idle time-out follows the document through this announcement.
    currentDocument_.set(document);
}

foundation::Future<std::shared_ptr<Document>> RootViewController::openDocument(
    const fs::path& packageURL, std::optional<std::string> /*waitingForClosureOfPackage*/)
{
    foundation::Future<std::shared_ptr<Document>> result;
    fs::path folder = packageURL;
    if (hasArgument(uiTestArgument)) {
        auto testPackage = collaborators_.testPackageURL ? collaborators_.testPackageURL() : testPackageURL();
        if (!testPackage) {
            result.complete(nullptr);
            return result;
        }
        folder = *testPackage;
    }
    auto lifecycle = collaborators_.lifecycle.lock();
    const core::PackageArchiveReader reader = lifecycle ? lifecycle->packageArchiveReader() : core::PackageArchiveReader{};
    std::weak_ptr<RootViewController> weak = weak_from_this();
    auto failure = std::make_shared<std::optional<std::string>>();
    Document::open(reader, folder, collaborators_.documentCollaborators,
        [failure](const std::string& error) { *failure = error; })
        .onCompleteOnMain([weak, folder, result, failure](const std::shared_ptr<Document>& document) {
            auto self = weak.lock();
            if (!self) {
                result.complete(nullptr);
                return;
            }
            self->lastOpenFailure_ = document ? std::nullopt : *failure;
            if (!document) {
                sendSystemEvent(ui::SystemEventType::error, "Failed to init Document at " + folder.string());
                result.complete(nullptr);
                return;
            }
            const auto& package = document->package();
            const std::string last = folder.filename().string();
            const std::string identifier = package->identifierString();
            const auto previewID = package->previewPackageID();
            if (previewID && *previewID != package->identifier()) {
                Log::info("Opening document for package " + identifier + " previewID " + previewID->uuidString()
                    + " at " + last);
            } else {
                Log::info("Opening document for package " + identifier + " at " + last);
            }
            self->setCurrentDocument(document);
            auto lifecycle = self->collaborators_.lifecycle.lock();
            auto controller = self->makeDocumentViewController(document, lifecycle);
            self->documentViewController_ = controller;
            self->removeDocumentViewControllers(controller);
            if (std::ranges::find(self->children_, controller) == self->children_.end()) {
                self->children_.push_back(controller);
            }
            auto& windowManager = self->collaborators_.windowManager;
            if (windowManager) {
                windowManager->setDocument(document);
            }
            // The landing page's window, or in a builder's preview the window of the page it
            // selected: the root content is shown in no window of its own here.
            if (auto landing = document->shownPage()) {
                if (windowManager) {
                    windowManager->showPage(landing);
                }
                if (lifecycle)
                    lifecycle->mode().contentShown();
            }
            result.complete(document);
        });
    return result;
}

std::shared_ptr<DocumentViewController> RootViewController::makeDocumentViewController(
    const std::shared_ptr<Document>& document, const std::shared_ptr<Lifecycle>& lifecycle)
{
    const auto& package = document->package();
    if (lifecycle) {
        document->configure(*lifecycle, true);
    }
    if (collaborators_.setAppliedRuntimePreviewSettings) {
        collaborators_.setAppliedRuntimePreviewSettings(core::RuntimePreviewSettings(*package));
    }
    auto settings = ui::CompositeSettings::make(package->properties());

    // Web views may be inspected on devices that carry a configuration profile.
    std::weak_ptr<ui::CompositeSettings> weakSettings = settings;
    auto answer = [weakSettings](bool installed) {
        // An answer that changes nothing is not announced: every view of the page observes the
        // settings, and would be evaluated again for it.
        if (auto store = weakSettings.lock(); store && store->isWebViewInspectable.get() != installed) {
            store->isWebViewInspectable = installed;
        }
    };
    if (collaborators_.checkInstalledProfiles) {
        collaborators_.checkInstalledProfiles(answer);
    } else {
        std::weak_ptr<Lifecycle> weakLifecycle = lifecycle;
        platform::DispatchQueue::main().async([weakLifecycle, answer] {
            auto owner = weakLifecycle.lock();
            bool installed = false;
            if (owner && owner->configuration()) {
                auto profiles = owner->configuration()->installedProfiles();
                installed = profiles && !profiles->empty();
            }
            answer(installed);
        });
    }

    const auto landingID = package->settings()->landingPage();
    foundation::UUID pageID = landingID;
    if (lifecycle && lifecycle->mode().isBuilderPreviewMode() && document->selectedPage()) {
        pageID = *document->selectedPage();
    }
    std::shared_ptr<ui::ViewData> root;
    // The page is checked once where the document opens it: what cannot be read is logged, and
    // its window shows the error page.
    if (auto page = package->page(pageID)) {
        document->pageRefusal(*page);
        root = page->decodedViewData();
    } else if (!package->pages().empty()) {
        document->pageRefusal(*package->pages().front());
        root = package->pages().front()->decodedViewData();
    }
    if (!root) {
        root = std::make_shared<ui::ViewData>();
    }

    auto displayModel = std::make_shared<DocumentViewDisplayModel>(document, root, settings, lifecycle);
    auto controller = std::make_shared<DocumentViewController>(displayModel, settings);
    displayModel_ = displayModel;

    const auto provider = displayModel->packageContentProvider()->contentProvider();
    Document::createWKWebViews(
        Document::allPreLoadableWebViews(*package, *provider), *provider, settings->isWebViewInspectable.get());
    return controller;
}

void RootViewController::closeDocument(const std::shared_ptr<Document>& document, std::function<void(bool)> completion)
{
    std::weak_ptr<RootViewController> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak, document, completion = std::move(completion)] {
        if (auto self = weak.lock()) {
            self->documentViewController_ = nullptr;
            self->removeDocumentViewControllers(nullptr);
            self->setCurrentDocument(nullptr);
        }
        if (document) {
            document->close();
        }
        if (completion) {
            completion(true);
        }
    });
}

void RootViewController::closeCurrentDocument()
{
    documentViewController_ = nullptr;
    removeDocumentViewControllers(nullptr);
    if (auto document = currentDocument()) {
        document->close();
    }
    setCurrentDocument(nullptr);
    displayModel_ = nullptr;
}

foundation::Future<std::shared_ptr<Document>> RootViewController::resetContent()
{
    sendSystemEvent(ui::SystemEventType::info, "Reset content.");
    auto document = currentDocument();
    if (!document) {
        sendSystemEvent(ui::SystemEventType::error, "Current document not found. Cancel reset content.");
        return foundation::Future<std::shared_ptr<Document>>::withValue(nullptr);
    }
    const fs::path folder = document->fileURL();
    const std::string identifier = document->package()->identifierString();
    if (auto lifecycle = collaborators_.lifecycle.lock()) {
        lifecycle->applyStoreDefaultLocale();
    }
    document.reset();
    closeCurrentDocument();
    return openDocument(folder, identifier);
}

void RootViewController::removeDocumentViewControllers(const std::shared_ptr<DocumentViewController>& except)
{
    std::erase_if(children_, [&](const auto& child) { return child != except; });
}

void RootViewController::showOverlay(OverlayView::Mode mode)
{
    if (overlayView_) {
        overlayView_->closeWindow();
    }
    auto size = collaborators_.mainScreenSize ? collaborators_.mainScreenSize() : mainScreenSize();
    if (!size) {
        return;
    }
    overlayView_ = OverlayView::make(mode, platform::ui::Rect({0, 0}, *size), collaborators_.localizer);
    if (collaborators_.showsOverlayWindows) {
        overlayView_->showInWindow();
    }
}

void RootViewController::beginBlackoutMode()
{
    sendSystemEvent(ui::SystemEventType::info, "beginBlackoutMode");
    showOverlay(OverlayView::Mode::blackout);
    post(StoreModeNotificationName::blackoutModeDidBegin);
}

void RootViewController::raiseOverlay() const
{
    if (overlayView_) {
        overlayView_->raiseWindow();
    }
}

void RootViewController::beginQuietMode()
{
    sendSystemEvent(ui::SystemEventType::info, "beginQuietMode");
    showOverlay(OverlayView::Mode::quietHours);
}

void RootViewController::beginNormalMode()
{
    if (!overlayView_) {
        return;
    }
    sendSystemEvent(ui::SystemEventType::info, "beginNormalMode");
    // The view stays referenced: a later normal-mode begin posts again.
    overlayView_->closeWindow();
    post(StoreModeNotificationName::normalModeDidBegin);
}

std::shared_ptr<core::Package> RootViewController::currentPackage()
{
    auto document = currentDocument();
    return document ? document->package() : nullptr;
}

bool RootViewController::recreatePreloadableWebViews()
{
    auto document = currentDocument();
    if (!document || !displayModel_ || !documentViewController_) {
        return false;
    }
    const auto provider = displayModel_->packageContentProvider()->contentProvider();
    Document::createWKWebViews(Document::allPreLoadableWebViews(*document->package(), *provider), *provider,
        displayModel_->settings()->isWebViewInspectable.get());
    return true;
}

} // namespace vitrane::app
