// What the session reads back from the defaults and the packages folder (the first byte picks):
// '0' a saved-defaults snapshot ("user-defaults.bin"): only what a suite can hold is restored,
// and it reads back equal from the suite's file; '1' the stored text of a store, '2' of a product
// list, '3' of an application list: what decodes writes and reads back equal; '4' a snapshot whose
// values stand for a saved "contentStatusValues": the map keeps text values of known kinds and its
// saved form reads back equal.
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "app/essentials/LindrelApp.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/SavedDefaults.h"
#include "content/dataservices/Store.h"
#include "content/model/Product.h"
#include "fuzz/DefaultsFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/defaults/UserDefaults.h"

namespace {

using platform::DefaultsValue;

const std::filesystem::path& suiteFolder()
{
    static const std::filesystem::path path = fuzz::scratchFolder("session");
    return path;
}

void restoreSnapshot(std::string_view bytes)
{
    const auto entries = vitrane::app::savedDefaultsEntries(bytes);
    std::error_code ec;
    std::filesystem::remove_all(suiteFolder(), ec);
    std::filesystem::create_directories(suiteFolder(), ec);
    {
        platform::UserDefaults standard("standard", suiteFolder());
        for (const auto& [name, value] : entries) {
            standard.set(name, value);
            const auto stored = standard.objectForKey(name);
            fuzz::check(stored && fuzz::sameDefaultsValue(*stored, value), "every restored entry is held as it was");
        }
        fuzz::check(standard.synchronize(), "the restored suite writes its file");
    }
    const platform::UserDefaults reopened("standard", suiteFolder());
    fuzz::check(!reopened.loadProblem(), "the restored suite reads without a problem");
    fuzz::check(fuzz::sameDefaultsValue(DefaultsValue(reopened.dictionaryRepresentation()),
                    DefaultsValue(platform::UserDefaults::Dictionary(entries.begin(), entries.end()))),
        "the restored suite reads back equal");
}

void contentStatusValues(std::string_view bytes)
{
    for (const auto& [name, value] : vitrane::app::savedDefaultsEntries(bytes)) {
        const auto map = vitrane::app::ContentStatusMap::fromSavedForm(value);
        const auto* saved = value.dictionary();
        fuzz::check(saved || map.empty(), "only a dictionary gives entries");
        for (const auto& [asset, token] : map) {
            const auto found = saved->find(std::string(vitrane::app::rawValue(asset)));
            fuzz::check(found != saved->end() && found->second.string() && *found->second.string() == token,
                "each entry is a text value of a known kind");
        }
        const vitrane::app::ContentStatusMap status(map);
        fuzz::check(vitrane::app::ContentStatusMap::fromSavedForm(DefaultsValue(status.savedForm())) == map,
            "the saved map reads back equal");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto body = fuzz::text(data + 1, size - 1);
    switch (data[0]) {
    case '0':
        restoreSnapshot(body);
        break;
    case '1':
        // Stores are equal by number alone; the written texts are compared too.
        fuzz::checkRoundTrip<vitrane::core::Store>(body);
        break;
    case '2':
        fuzz::checkRoundTrip<std::vector<vitrane::core::Product>>(body);
        break;
    case '3':
        fuzz::checkRoundTrip<std::vector<vitrane::app::essentials::LindrelApp>>(body);
        break;
    case '4':
        contentStatusValues(body);
        break;
    default:
        break;
    }
    return 0;
}
