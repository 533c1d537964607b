// Defaults files: any file loads without a crash, and what the store then
// writes back reads back the same, without a problem.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"

namespace {

using platform::DefaultsValue;

// Equal, with NaN equal to itself (the store keeps NaN).
bool same(const DefaultsValue& a, const DefaultsValue& b)
{
    if (a.real() && b.real())
        return (std::isnan(*a.real()) && std::isnan(*b.real())) || *a.real() == *b.real();
    if (a.array() && b.array()) {
        if (a.array()->size() != b.array()->size())
            return false;
        for (std::size_t i = 0; i < a.array()->size(); ++i) {
            if (!same((*a.array())[i], (*b.array())[i]))
                return false;
        }
        return true;
    }
    if (a.dictionary() && b.dictionary()) {
        if (a.dictionary()->size() != b.dictionary()->size())
            return false;
        for (const auto& [key, value] : *a.dictionary()) {
            const auto found = b.dictionary()->find(key);
            if (found == b.dictionary()->end() || !same(value, found->second))
                return false;
        }
        return true;
    }
    return a == b;
}

// A folder of this process on a memory file system when there is one: the
// store flushes every write to disk.
const std::filesystem::path& folder()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path base
            = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto made = base / ("vitrane-fuzz-defaults-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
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
    fuzz::check(same(DefaultsValue(reopened.dictionaryRepresentation()), DefaultsValue(loaded)),
        "what the store wrote reads back the same");
    return 0;
}
