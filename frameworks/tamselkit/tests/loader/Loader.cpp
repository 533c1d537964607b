// Linked with TamselKit as the program is: checks that the library was loaded
// from the Frameworks folder given, and that it shares the program's
// process-wide objects (the app identity and the secret store).
// Usage: tamselkit_loader <frameworks folder> <data folder>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "tamselkit/TamselKit.h"

namespace {

int failed(const std::string& what)
{
    std::cerr << "tamselkit_loader: " << what << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return failed("usage: tamselkit_loader <frameworks folder> <data folder>");
    }
    const std::filesystem::path frameworks = std::filesystem::canonical(argv[1]);

    Dl_info info{};
    // A function: data the program uses may be copied into it.
    if (::dladdr(reinterpret_cast<const void*>(&tamselkit::TMKDevice::wifiRSSI), &info) == 0 || !info.dli_fname) {
        return failed("no library holds the device facts");
    }
    const auto loadedFrom = std::filesystem::canonical(info.dli_fname).parent_path();
    if (loadedFrom != frameworks) {
        return failed(std::string("loaded from ") + info.dli_fname);
    }
    const char* version = reinterpret_cast<const char*>(TamselKitVersionString);
    if (TamselKitVersionNumber != 1.0 || std::strcmp(version, "@(#)PROGRAM:TamselKit  PROJECT:TamselKit-1\n") != 0) {
        return failed("unexpected version symbols");
    }

    platform::AppIdentity identity;
    identity.bundleIdentifier = "com.example.loader";
    platform::AppIdentity::setCurrent(identity);
    platform::SecretStore::setShared(platform::SecretStore::makeFileStore(std::filesystem::path(argv[2]) / "secrets"));

    tamselkit::TMKKeychain::safeSavePassword(std::string("s3cret"), "token");
    platform::SecretData data;
    const auto status = platform::SecretStore::shared()->find(
        platform::SecretQuery{"com.example.loader", "com.example.loader.token", std::nullopt, std::nullopt}, &data);
    if (status != platform::SecretStatus::success || std::string(data.begin(), data.end()) != "s3cret") {
        return failed("the library did not use the program's bundle identifier and secret store");
    }
    if (tamselkit::TMKKeychain::safeReadPassword("token") != "s3cret") {
        return failed("the library does not read back what it saved");
    }
    return 0;
}
