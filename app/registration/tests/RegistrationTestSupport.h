#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/errors/QVAError.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/session/ContentStatusMap.h"
#include "app/support/FileDigest.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/package/Package.h"
#include "platform/location/Location.h"
#include "testsupport/logging/LogRecorder.h"

namespace registration_tests {

namespace fs = std::filesystem;
using vitrane::app::QVAError;
using vitrane::app::RegistrationManager;

inline vitrane::core::Store testStore(std::string number = "R123", std::string locale = "de_CH")
{
    vitrane::core::Store value = vitrane::core::Store::empty();
    value.storeNumber = std::move(number);
    value.storeName = "Zurich";
    value.defaultLocale = std::move(locale);
    return value;
}

inline vitrane::app::essentials::ProductSet testProductSet(std::optional<std::string> packageID)
{
    vitrane::app::essentials::Product hero;
    hero.name = "Hero";
    hero.partNumber = "H1";
    return vitrane::app::essentials::ProductSet(hero, {}, std::string("PLANO-7"), std::move(packageID), true, {});
}

inline bool isQVAError(const foundation::AnyError* error, QVAError::Kind kind)
{
    const auto* qva = error ? error->as<QVAError>() : nullptr;
    return qva && qva->kind() == kind;
}

// The registration manager over the test content server: the session, request manager and
// configuration of the server fixture, application folders and a download folder in the
// temporary folder, and downloads that trust the server's root.
class RegistrationFixture : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        useCDNConfiguration(server_.sessionConfiguration());
    }

    // Makes the manager afresh, its downloads with the configuration given.
    void useCDNConfiguration(foundation::network::SessionConfiguration configuration)
    {
        auto collaborators = serverCollaborators();
        collaborators.deviceFacts.deviceType = []() -> std::optional<std::string> { return "Desktop"; };
        collaborators.deviceFacts.zudAddress = [] { return std::optional<std::string>(); };
        collaborators.currentLocation = [this] { return location_; };
        collaborators.appVersion = "4.2.0";
        collaborators.folder = [this](vitrane::app::AppFolder kind) { return temp_.path() / subPath(kind); };
        collaborators.downloadFolder = downloads();
        collaborators.cdnConfiguration = std::move(configuration);
        registration_ = std::make_shared<RegistrationManager>(std::move(collaborators));
    }

    // The manager's session, request manager, archive reader, configuration and device: the
    // fixture's server side.
    RegistrationManager::Collaborators serverCollaborators() const
    {
        RegistrationManager::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.requestManager = manager_;
        collaborators.packageArchiveReader = std::make_shared<vitrane::core::PackageArchiveReader>();
        collaborators.configuration = configuration_;
        collaborators.deviceFacts = server_tests::testDeviceFacts();
        return collaborators;
    }

    fs::path downloads() const { return temp_.path() / "caches" / "packages"; }
    fs::path staging() const { return temp_.path() / "packages-staging"; }
    fs::path backup() const { return temp_.path() / "packages-backup"; }

    RegistrationManager::RegisterResult registerDevice(
        bool asDevicePreview, std::optional<std::string> previewArchiveID = std::nullopt)
    {
        std::optional<RegistrationManager::RegisterResult> outcome;
        registration_->registerDevice(asDevicePreview, std::move(previewArchiveID),
            [&](RegistrationManager::RegisterResult result) { outcome.emplace(std::move(result)); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
        return outcome.value_or(RegistrationManager::RegisterResult::failure(std::string("no completion")));
    }

    foundation::TaskOutcome waitFor(std::optional<foundation::TaskOutcome>& outcome)
    {
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        return outcome.value_or(foundation::TaskOutcome::failure(std::string("no completion")));
    }

    foundation::TaskOutcome download(const std::string& address, const std::string& hash)
    {
        std::optional<foundation::TaskOutcome> outcome;
        progress_ = registration_->downloadPackage(
            address, hash, [&](foundation::TaskOutcome result) { outcome.emplace(std::move(result)); });
        return waitFor(outcome);
    }

    foundation::TaskOutcome install()
    {
        std::optional<foundation::TaskOutcome> outcome;
        registration_->installPackage([&](foundation::TaskOutcome result) { outcome.emplace(std::move(result)); });
        return waitFor(outcome);
    }

    // A package written by the package writer, zipped under the folder name and served at
    // "/cdn/<file name>"; returns the archive's MD5 digest.
    std::string servePackageArchive(const std::string& fileName, const std::string& folderName)
    {
        const auto source = temp_.path() / "sources" / folderName;
        auto package = vitrane::core::Package::make();
        archivetests::writePackage(*package, source);
        std::vector<archivetests::ZipEntry> entries{{folderName + "/", ""}};
        for (const auto& [relative, bytes] : archivetests::filesBelow(source))
            entries.push_back({folderName + "/" + relative, bytes});
        const auto archive = temp_.path() / "served" / fileName;
        archivetests::writeFile(archive, archivetests::makeZip(entries));
        server_.serveFile("/cdn/" + fileName, archive);
        return vitrane::app::md5HexDigest(archive).value();
    }

    // Selects the store and downloads the served archive.
    void downloadServedArchive(const std::string& fileName, const std::string& folderName)
    {
        const auto digest = servePackageArchive(fileName, folderName);
        ASSERT_TRUE(download(server_.baseURL() + "/cdn/" + fileName, digest).isSuccess());
    }

    // Serves these entries as the archive "N.zip" and downloads it.
    void downloadArchiveOf(const std::vector<archivetests::ZipEntry>& entries)
    {
        const auto file = temp_.path() / "served" / "N.zip";
        archivetests::writeFile(file, archivetests::makeZip(entries));
        server_.serveFile("/cdn/N.zip", file);
        ASSERT_TRUE(download(server_.baseURL() + "/cdn/N.zip", vitrane::app::md5HexDigest(file).value()).isSuccess());
    }

    std::optional<platform::Coordinate> location_;
    std::shared_ptr<RegistrationManager> registration_;
    std::shared_ptr<platform::Progress> progress_;
};

} // namespace registration_tests
