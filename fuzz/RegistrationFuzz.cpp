// The registration's outside input, the first byte picking which (modulo 4): 0, the server's
// answer to a registration; 1, its answer to a package-update request; 2, its error body; 3, a
// package archive through the installation's unpacking into a staging folder of its own (nothing
// lands outside it, no link inside). Answers that decode write and read back equal, and their
// dumps never show the key.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/errors/ServerErrorResponse.h"
#include "app/registration/RegistrationManager.h"
#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::RegistrationManager;

const std::filesystem::path& registrationFolder()
{
    return fuzz::processFolder("registration-fuzz");
}

template <typename T> void checkRoundTrip(const T& value)
{
    const auto written = foundation::coding::encode(value);
    fuzz::check(written.isSuccess(), "what decoded encodes");
    const auto again = foundation::coding::decode<T>(written.value());
    fuzz::check(again.isSuccess() && again.value() == value, "what is written reads back equal");
}

template <typename T> void checkDump(const T& value)
{
    // The key's place is the dump's last, and shows only whether there is a key: other fields may
    // hold any text, the redaction's own words and the key's among them.
    const auto dump = value.description();
    const std::string_view ending = value.encryptionKey ? ", encryptionKey: <redacted>)" : ", encryptionKey: nil)";
    fuzz::check(dump.ends_with(ending), "the dump names the key's presence only");
    auto otherKey = value;
    if (otherKey.encryptionKey)
        otherKey.encryptionKey = "another key";
    fuzz::check(otherKey.description() == dump, "the dump shows nothing of the key");
}

void registerAnswer(std::string_view body)
{
    const auto answer = foundation::coding::decode<RegistrationManager::RegisterResponse>(body);
    if (answer.isFailure())
        return;
    checkRoundTrip(answer.value());
    checkDump(answer.value());
    const auto type = answer.value().resolvedZmmDeviceType();
    if (answer.value().zmmDeviceType)
        fuzz::check(type == answer.value().zmmDeviceType, "the answer's own type comes first");
}

void updateAnswer(std::string_view body)
{
    const auto answer = foundation::coding::decode<RegistrationManager::UpdatePackageResponse>(body);
    if (answer.isFailure())
        return;
    checkRoundTrip(answer.value());
    checkDump(answer.value());
}

void errorBody(std::string_view body)
{
    const auto answer = foundation::coding::decode<vitrane::app::ServerErrorResponse>(body);
    if (answer.isFailure())
        return;
    checkRoundTrip(answer.value());
    (void)answer.value().displayMessage();
}

void packageArchive(std::string_view bytes)
{
    const auto root = registrationFolder() / "install";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root);
    std::ofstream(root / "N.zip", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto staging = root / "packages-staging";
    const auto unpacked = RegistrationManager::unpackArchive(root / "N.zip", staging);
    for (const auto& entry : fs::directory_iterator(root)) {
        const auto name = entry.path().filename();
        fuzz::check(name == "N.zip" || name == "packages-staging", "nothing lands beside staging");
    }
    if (fs::exists(staging)) {
        for (const auto& entry : fs::recursive_directory_iterator(staging))
            fuzz::check(!entry.is_symlink(), "no link is unzipped");
    }
    if (unpacked.isSuccess())
        fuzz::check(fs::is_directory(staging / "N.qvpkg") && !fs::exists(staging / "N"), "N became N.qvpkg");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        registerAnswer(bytes);
        break;
    case 1:
        updateAnswer(bytes);
        break;
    case 2:
        errorBody(bytes);
        break;
    default:
        packageArchive(bytes);
        break;
    }
    return 0;
}
