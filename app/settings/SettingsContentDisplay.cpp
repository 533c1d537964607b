#include "app/settings/SettingsContentDisplay.h"

#include "app/document/Document.h"
#include "app/shell/RootViewController.h"

namespace vitrane::app {

namespace {

class ShellDocument final : public SettingsContentDocument {
public:
    explicit ShellDocument(std::shared_ptr<Document> document)
        : document_(std::move(document))
    {
    }
    std::shared_ptr<core::Package> package() const override { return document_->package(); }
    void close() override { document_->close(); }

private:
    std::shared_ptr<Document> document_;
};

class RootDisplay final : public SettingsContentDisplay {
public:
    explicit RootDisplay(std::weak_ptr<RootViewController> root)
        : root_(std::move(root))
    {
    }

    std::shared_ptr<SettingsContentDocument> currentDocument() override
    {
        const auto root = root_.lock();
        auto document = root ? root->currentDocument() : nullptr;
        return document ? std::make_shared<ShellDocument>(std::move(document)) : nullptr;
    }
    // The root keeps its document view controller private; it lets it go below, together with
    // the display model, once no document is current any more.
    void clearDocumentViewController() override { }
    void removeDocumentViewControllers() override
    {
        if (const auto root = root_.lock())
            root->removeDocumentViewControllers(nullptr);
    }
    void clearCurrentDocument() override
    {
        const auto root = root_.lock();
        if (!root)
            return;
        root->setCurrentDocument(nullptr);
        // With no current document this closes nothing: it only drops the document view
        // controller and its display model.
        root->closeCurrentDocument();
    }

private:
    std::weak_ptr<RootViewController> root_;
};

} // namespace

std::shared_ptr<SettingsContentDisplay> SettingsContentDisplay::over(const std::shared_ptr<RootViewController>& root)
{
    return std::make_shared<RootDisplay>(root);
}

} // namespace vitrane::app
