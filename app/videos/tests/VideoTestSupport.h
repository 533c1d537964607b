#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/session/Session.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace videos_tests {

namespace fs = std::filesystem;

inline void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "file:" URL the playlist reader gives a file of a plain path.
inline std::string fileURL(const fs::path& file)
{
    return "file://" + file.string();
}

// A session over defaults in a temporary folder, started up.
inline std::shared_ptr<vitrane::app::Session> makeSession(const fs::path& folder)
{
    auto defaults = std::make_shared<platform::UserDefaults>("standard", folder / "defaults");
    vitrane::app::Session::Collaborators collaborators;
    collaborators.packagesFolder = [folder] { return folder / "packages"; };
    collaborators.legacySecretStore = platform::SecretStore::makeFileStore(folder / "secrets");
    auto session = std::make_shared<vitrane::app::Session>(nullptr, defaults, nullptr, std::move(collaborators));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return session->hasFinishedStartUp(); }));
    return session;
}

} // namespace videos_tests
