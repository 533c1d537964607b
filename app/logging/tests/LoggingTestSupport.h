#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <unzip.h>

#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"
#include "app/logging/LogUploader.h"
#include "app/server/FileUploadRequestHandler.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/server/tests/ServerTestSupport.h"
#include "testsupport/network/ScriptedPaths.h"

namespace logging_tests {

inline std::string readFileText(const std::filesystem::path& file)
{
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// The application's server side (test content server, session, request manager) with the log
// folders, the standard defaults (where the pending lists are) in the test's temporary folder, a
// registered device and the program's upload handler.
class LoggingFixture : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        previousDefaultsFolder_ = platform::UserDefaults::storageFolder();
        platform::UserDefaults::setStorageFolder(temp_.path() / "standard-defaults");
        vitrane::app::setLogFolderLookup(
            [root = documents()](vitrane::app::AppFolder folder) { return root / vitrane::app::subPath(folder); });
        session_->setDeviceSharedSecretKey(std::string("secret"));
        standard_->set("deviceIDKey", std::string("7001"));
        vitrane::app::LogUploader::setRequestHandler(std::make_shared<vitrane::app::FileUploadRequestHandler>(
            vitrane::app::FileUploadRequestHandler::Collaborators{
                manager_, session_, server_tests::testDeviceFacts()}));
    }
    void TearDown() override
    {
        vitrane::app::LogUploader::setRequestHandler(nullptr);
        vitrane::app::LogUploader::setServerReachability({});
        reachability_.reset();
        vitrane::app::setLogFolderLookup(nullptr);
        platform::UserDefaults::setStorageFolder(previousDefaultsFolder_);
        ServerFixture::TearDown();
    }

    std::filesystem::path documents() const { return temp_.path() / "Documents" / "PLNPersistentData"; }
    std::filesystem::path folder(vitrane::app::AppFolder kind) const
    {
        return documents() / vitrane::app::subPath(kind);
    }
    std::filesystem::path flushed() const { return folder(vitrane::app::AppFolder::logsFlushed); }

    // The store of the pending lists.
    static std::shared_ptr<platform::UserDefaults> standardDefaults() { return platform::UserDefaults::standard(); }

    // A server reachability that has settled as asked (reachable: the health route answered).
    vitrane::app::ServerReachabilityManager& reachability(bool reachable)
    {
        if (!reachability_)
            reachability_ = vitrane::app::ServerReachabilityManager::make({manager_, paths_.factory()});
        paths_.push(reachable ? foundation::network::NetworkPath::Status::satisfied
                              : foundation::network::NetworkPath::Status::unsatisfied);
        EXPECT_TRUE(testsupport::runMainLoopUntil(
            [&] { return reachability_->isReachable.get() == reachable; }, std::chrono::seconds(30)));
        vitrane::app::LogUploader::setServerReachability(reachability_);
        return *reachability_;
    }

    static void writeFile(const std::filesystem::path& file, const std::string& bytes)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& file) { return readFileText(file); }

    std::shared_ptr<vitrane::app::ServerReachabilityManager> reachability_;

private:
    testsupport::ScriptedPaths paths_;
    std::filesystem::path previousDefaultsFolder_;
};

// Entry name to bytes of a zip archive, read with minizip; empty when it does not open.
inline std::map<std::string, std::string> unzipEntries(const std::filesystem::path& archive)
{
    std::map<std::string, std::string> entries;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return entries;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        std::string bytes;
        char buffer[65536];
        for (int read; (read = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(read));
        unzCloseCurrentFile(zip);
        entries[name] = std::move(bytes);
    }
    unzClose(zip);
    return entries;
}

} // namespace logging_tests
