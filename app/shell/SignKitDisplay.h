#pragma once

#include <functional>
#include <memory>
#include <string>

#include "viewengine/web/WebSession.h"

namespace vitrane::app {

class Document;
class DocumentViewDisplayModel;

// What the web bridge's application side needs of the screen: the root view controller's open
// document and shown page, the content reset, and the presenters of the web views' pages. Every
// operation is called on the main thread.
class SignKitDisplay {
public:
    virtual ~SignKitDisplay() = default;

    // The root view controller's current document; null while none is open.
    virtual std::shared_ptr<Document> currentDocument() = 0;
    // The display model of the root view controller's document view controller; null while no
    // document view is shown.
    virtual std::shared_ptr<DocumentViewDisplayModel> documentViewDisplayModel() = 0;
    // Closes the current document and opens the package again from the same folder (which starts
    // the web session again); the completion is called once, on the main thread, when done.
    virtual void resetContent(std::function<void()> completion) = 0;
    // The presenter registered for the page in the web view of that identifier; empty when none.
    virtual ui::NativeViewPresenter presenter(const std::string& webViewIdentifier) = 0;
};

} // namespace vitrane::app
