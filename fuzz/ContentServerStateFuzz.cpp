// The content server program's own state, read back when it resumes (the input is the work
// folder's "state.json"): whatever the file holds, the server either resumes on it or refuses it
// with a message, and the port it would listen on again is a port.
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "tools/contentserver/ContentService.h"

namespace {

namespace fs = std::filesystem;
using tools::contentserver::ContentService;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = fuzz::processFolder("content-server-state-fuzz");
    static const bool packaged = [&] {
        fs::create_directories(folder / "Package.qvpkg");
        std::ofstream(folder / "Package.qvpkg" / "manifest.json") << "{}";
        return true;
    }();
    (void)packaged;
    const auto work = folder / "work";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work);
    std::ofstream(work / "state.json", std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    if (const auto port = ContentService::resumedPort(work))
        fuzz::check(*port > 0 && *port <= 65535, "the port is a port");

    ContentService::Settings settings;
    settings.password = "right";
    settings.package = folder / "Package.qvpkg";
    settings.workFolder = work;
    settings.uploads = folder / "uploads";
    settings.baseURL = "https://127.0.0.1:1";
    settings.now = [] { return std::time_t{1'800'000'000}; };
    settings.resume = true;
    ContentService service(settings);
    const auto refused = service.start();
    fuzz::check(!refused || !refused->empty(), "a refused state says why");
    fuzz::check(!service.resumed() || !refused, "a resumed state is not refused");
    return 0;
}
