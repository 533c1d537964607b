// Defaults files: any file loads without a crash, and what the store then
// writes back reads back the same, without a problem.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fuzz/DefaultsFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"

namespace {

using platform::DefaultsValue;

const std::filesystem::path& folder()
{
    static const std::filesystem::path path = fuzz::scratchFolder("defaults");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::UserDefaults;
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    std::filesystem::create_directories(folder(), ec);
    std::ofstream(folder() / "suite.json", std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    UserDefaults::Dictionary loaded;
    {
        UserDefaults store("suite", folder());
        loaded = store.dictionaryRepresentation();
        // Any change writes the whole suite back.
        store.set("written", true);
        fuzz::check(store.synchronize(), "the store writes its file");
    }
    loaded.insert_or_assign("written", true);
    UserDefaults reopened("suite", folder());
    fuzz::check(!reopened.loadProblem(), "what the store wrote reads without a problem");
    fuzz::check(fuzz::sameDefaultsValue(DefaultsValue(reopened.dictionaryRepresentation()), DefaultsValue(loaded)),
        "what the store wrote reads back the same");
    return 0;
}
