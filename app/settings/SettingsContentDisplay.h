#pragma once

#include <memory>

namespace vitrane::core {
class Package;
}

namespace vitrane::app {

class RootViewController;

// The open content document as the content tab meets it.
class SettingsContentDocument {
public:
    virtual ~SettingsContentDocument() = default;
    // Null for a document that holds no package.
    virtual std::shared_ptr<core::Package> package() const = 0;
    // Stops the document's work and releases its package's content.
    virtual void close() = 0;
};

// What the content tab asks of the root view controller about the shown document: finding it and
// taking it off the display, one step at a time. Main thread only.
class SettingsContentDisplay {
public:
    virtual ~SettingsContentDisplay() = default;
    // The open document; null when none is open.
    virtual std::shared_ptr<SettingsContentDocument> currentDocument() = 0;
    // Forgets the view controller that shows the document.
    virtual void clearDocumentViewController() = 0;
    // Takes every view controller that shows a document, with its view, off the root.
    virtual void removeDocumentViewControllers() = 0;
    // Leaves the root without a current document (the idle time-out follows).
    virtual void clearCurrentDocument() = 0;

    // The application's root view controller as such a display; null gives one without a
    // document.
    static std::shared_ptr<SettingsContentDisplay> over(const std::shared_ptr<RootViewController>& root);
};

} // namespace vitrane::app
