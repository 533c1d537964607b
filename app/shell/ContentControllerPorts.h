#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {
class Page;
}

namespace vitrane::app {

class Document;
class DocumentViewDisplayModel;

// What the content controller asks of the root view controller, the window manager and the
// screensaver windows. Each operation forwards one to one to the controller that owns it; all
// calls are made on the main thread.
class ContentControllerDisplay {
public:
    virtual ~ContentControllerDisplay() = default;

    // --- The root view controller.

    // The open document; null while none is open.
    virtual std::shared_ptr<Document> currentDocument() = 0;
    // The document of the root view controller's document view controller; null while it has none.
    virtual std::shared_ptr<Document> documentViewControllerDocument() = 0;
    // The display model of the shown landing page; null while none is shown.
    virtual std::shared_ptr<DocumentViewDisplayModel> displayModel() = 0;
    // Drops the document view controller.
    virtual void clearDocumentViewController() = 0;
    // Removes every page window's document view controller (none excepted).
    virtual void removeDocumentViewControllers() = 0;
    // Clears the current document (its change handling runs); the caller closes the document.
    virtual void clearCurrentDocument() = 0;
    // Closes the document and lets it go; may finish after this returns, on the main queue.
    virtual void closeDocument(const std::shared_ptr<Document>& document) = 0;
    // Opens the package folder as the current document, first waiting until the package with the
    // identifier (when given) has closed. Completes on the main queue, opened or not.
    virtual foundation::Future<std::monostate> openDocument(
        const std::filesystem::path& url, std::optional<foundation::UUID> waitingForClosureOfPackage)
        = 0;
    // Opens the current package again from scratch; completes on the main queue.
    virtual foundation::Future<std::monostate> resetContent() = 0;

    // --- The window manager.

    // Shows the page in the landing window.
    virtual void showPage(const std::shared_ptr<core::Page>& page) = 0;

    // --- The screensaver windows.

    virtual void showScreenSavers() = 0;
    virtual void closeScreenSavers() = 0;
};

} // namespace vitrane::app
