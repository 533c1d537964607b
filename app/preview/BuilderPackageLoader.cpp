#include "app/preview/BuilderPackageLoader.h"

#include <string>
#include <utility>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/RootViewController.h"
#include "content/files/PackageFiles.h"
#include "content/package/Package.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/PackageManifest.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "foundation/utilities/UUID.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::app {

using foundation::logging::Log;

std::string previewPackageFailure(const std::filesystem::path& folder, const std::optional<std::string>& openError)
{
    namespace fs = std::filesystem;
    const std::string named = "The builder preview package " + folder.string();
    std::error_code error;
    const auto status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return named + " does not exist.";
    if (!error && status.type() != fs::file_type::directory)
        return named + " is not a folder.";
    const std::string failed = named + " cannot be opened: ";
    // The files every package has, the texts' file as its manifest names it.
    const auto manifestFile = folder / core::PackageFileNames::manifest;
    if (!fs::is_regular_file(manifestFile, error))
        return failed + "its file " + std::string(core::PackageFileNames::manifest) + " is missing.";
    std::string stringsName(core::PackageManifest::defaultPackageStrings);
    if (const auto text = core::readPackageFile(manifestFile); text.isSuccess()) {
        if (auto manifest = foundation::coding::decode<core::PackageManifest>(text.value()); manifest.isSuccess())
            stringsName = manifest.value().packageStringsName();
    }
    if (!fs::is_regular_file(folder / stringsName, error))
        return failed + "its file " + stringsName + " is missing.";
    return failed + openError.value_or("it is not a package") + ".";
}

std::shared_ptr<BuilderPackageLoader> BuilderPackageLoader::make(Collaborators collaborators)
{
    return std::shared_ptr<BuilderPackageLoader>(new BuilderPackageLoader(std::move(collaborators)));
}

BuilderPackageLoader::BuilderPackageLoader(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
    , queue_(platform::DispatchQueue::serial("com.vastel.ozt.VitraneApp.BuilderPackageLoader"))
{
}

void BuilderPackageLoader::load(const foundation::UUID& packageID, const std::filesystem::path& packageURL,
    std::shared_ptr<Lifecycle> lifecycle, std::function<void()> started)
{
    queue_.async([self = shared_from_this(), identifier = packageID.uuidString(), packageURL,
                      lifecycle = std::move(lifecycle), started = std::move(started)]() mutable {
        Log::info("loadPackage: begin open package " + identifier + " at " + packageURL.filename().string());
        platform::DispatchQueue::main().async([self, identifier, packageURL, lifecycle = std::move(lifecycle),
                                                  started = std::move(started)] {
            // Remembered before the package is opened: it stays even when the package does not open.
            if (lifecycle) {
                lifecycle->builderPackageLoaded(identifier);
                auto defaults = self->collaborators_.userDefaults;
                if (!defaults && lifecycle->session())
                    defaults = lifecycle->session()->userDefaults();
                if (defaults)
                    defaults->set("lastPackageLoaded", identifier);
            }
            // The opening runs on a later turn of the main queue, after the caller has been told.
            platform::DispatchQueue::main().async(
                [self, lifecycle, packageURL] { self->openPackage(lifecycle, packageURL); });
            if (started)
                started();
        });
    });
}

void BuilderPackageLoader::openPackage(
    const std::shared_ptr<Lifecycle>& lifecycle, const std::filesystem::path& packageURL)
{
    const auto root = collaborators_.rootViewController ? collaborators_.rootViewController() : nullptr;
    if (!root) {
        Log::error("loadPackage: no root view controller to open " + packageURL.string() + " in");
        announce(packageURL);
        return;
    }
    if (!root->documentViewController()) {
        Log::info("loadPackage: no existing documentViewController");
    } else {
        // The shown document's package files are the builder's; no previous location is known,
        // so nothing of them is cleaned up here.
        Log::info("loadPackage: previous package is ? at ?");
    }

    root->closeCurrentDocument();
    if (auto content = collaborators_.contentController ? collaborators_.contentController() : nullptr)
        content->setDisplayModel(nullptr);
    std::weak_ptr<Lifecycle> weakLifecycle = lifecycle;
    root->openDocument(packageURL, std::nullopt)
        .onCompleteOnMain([self = shared_from_this(), root, weakLifecycle, packageURL](
                              const std::shared_ptr<Document>&) {
            if (const auto document = root->currentDocument()) {
                if (auto owner = weakLifecycle.lock(); owner && document->package())
                    owner->loadRuntimePreviewSettings(*document->package());
            } else if (auto owner = weakLifecycle.lock()) {
                // Nothing is shown: the person at the screen learns which folder and why.
                owner->reportStartupFailure(previewPackageFailure(packageURL, root->lastOpenFailure()));
            }
            self->announce(packageURL);
        });
}

void BuilderPackageLoader::announce(const std::filesystem::path& packageURL) const
{
    auto& center = collaborators_.notificationCenter ? *collaborators_.notificationCenter
                                                     : platform::NotificationCenter::defaultCenter();
    center.post(std::string(LifecycleNotificationName::packageChanged), platform::AnyObject::value(packageURL));
}

} // namespace vitrane::app
