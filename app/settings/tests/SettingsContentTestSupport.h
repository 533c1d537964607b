#pragma once

// A launched application over the test content server (its sequences stopped at once), with
// recording stand-ins for the shown document, the root view controller and the builder package
// loader, and a previews root in the test's temporary folder.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/ports/LifecyclePorts.h"
#include "app/settings/SettingsContentDisplay.h"
#include "app/settings/SettingsZudContentData.h"
#include "content/package/Package.h"
#include "foundation/utilities/UUID.h"
#include "platform/location/Location.h"
#include "testsupport/MainLoop.h"

namespace settings_tests {

using Events = std::shared_ptr<std::vector<std::string>>;

// The stores' numbers, in their order.
inline std::vector<std::string> numbers(const std::vector<vitrane::core::Store>& stores)
{
    std::vector<std::string> found;
    for (const auto& each : stores)
        found.push_back(each.storeNumber);
    return found;
}

// A preview package's "settings.json" naming the package.
inline std::string settingsJSON(const std::string& name)
{
    return R"({"packageName":")" + name + R"(","description":"","packageType":"retail","countries":[],)"
        + R"("landingPage":"11111111-1111-1111-1111-111111111111",)"
        + R"("interstitialPage":"22222222-2222-2222-2222-222222222222","productSubFamilies":[],"productFamilies":[]})";
}

class RecordingDocument final : public vitrane::app::SettingsContentDocument {
public:
    RecordingDocument(std::shared_ptr<vitrane::core::Package> package, Events events)
        : package_(std::move(package))
        , events_(std::move(events))
    {
    }
    std::shared_ptr<vitrane::core::Package> package() const override { return package_; }
    void close() override { events_->push_back("close"); }

private:
    std::shared_ptr<vitrane::core::Package> package_;
    Events events_;
};

class RecordingDisplay final : public vitrane::app::SettingsContentDisplay {
public:
    Events events = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingDocument> document;

    void open(std::shared_ptr<vitrane::core::Package> package)
    {
        document = std::make_shared<RecordingDocument>(std::move(package), events);
    }
    std::shared_ptr<vitrane::app::SettingsContentDocument> currentDocument() override { return document; }
    void clearDocumentViewController() override { events->push_back("documentViewController = none"); }
    void removeDocumentViewControllers() override { events->push_back("removeDocumentViewControllers"); }
    void clearCurrentDocument() override
    {
        events->push_back("currentDocument = none");
        document = nullptr;
    }
};

class RecordingLoader final : public vitrane::app::LifecycleBuilderPackageLoader {
public:
    struct Call {
        foundation::UUID packageID;
        std::filesystem::path packageURL;
        bool builderPreviewMode = false;
        bool onMainThread = false;
        bool sameLifecycle = false;
    };
    std::vector<Call> calls;
    std::weak_ptr<vitrane::app::Lifecycle> expected;

    void load(const foundation::UUID& packageID, const std::filesystem::path& packageURL,
        std::shared_ptr<vitrane::app::Lifecycle> lifecycle, std::function<void()> started) override
    {
        if (started)
            started();
        calls.push_back({packageID, packageURL, lifecycle && lifecycle->mode().isBuilderPreviewMode(),
            std::this_thread::get_id() == mainThread, lifecycle == expected.lock()});
    }
    std::thread::id mainThread = std::this_thread::get_id();
};

class ContentDataFixture : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        auto given = collaborators();
        given.builderPackageLoader = loader_;
        launch(std::move(given));
        lifecycle_->cancelAllSequences();
        loader_->expected = lifecycle_;
        std::filesystem::create_directories(previews());
    }
    void TearDown() override
    {
        data_.reset();
        StartupFixture::TearDown();
    }

    vitrane::app::SettingsZudContentData::Collaborators dataCollaborators()
    {
        vitrane::app::SettingsZudContentData::Collaborators given;
        given.previewsRoot = temp_.path() / "Documents";
        given.display = display_;
        given.currentLocation = [this] { return location; };
        return given;
    }
    std::shared_ptr<vitrane::app::SettingsZudContentData>& makeData()
    {
        data_ = vitrane::app::SettingsZudContentData::make(lifecycle_, dataCollaborators());
        testsupport::drainMainLoop();
        return data_;
    }
    std::filesystem::path previews() const { return temp_.path() / "Documents" / "BuilderPreviews"; }

    // A package whose folder exists in the temporary folder (or none without a folder).
    std::shared_ptr<vitrane::core::Package> package(const std::string& name, std::optional<std::string> folder)
    {
        auto made = vitrane::core::Package::make();
        made->settings()->setPackageName(name);
        if (folder) {
            made->url = temp_.path() / *folder;
            std::filesystem::create_directories(*made->url / "assets");
            std::ofstream(*made->url / "settings.json") << "{}";
        }
        return made;
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        return testsupport::runMainLoopUntil(condition, std::chrono::seconds(20));
    }

    std::optional<platform::Coordinate> location;
    std::shared_ptr<RecordingDisplay> display_ = std::make_shared<RecordingDisplay>();
    std::shared_ptr<RecordingLoader> loader_ = std::make_shared<RecordingLoader>();
    std::shared_ptr<vitrane::app::SettingsZudContentData> data_;
};

} // namespace settings_tests
