#include "app/logging/LogFolders.h"

#include <mutex>

#include "app/folders/AppFolder.h"

namespace vitrane::app {

namespace {

struct LookupState {
    std::mutex mutex;
    LogFolderLookup lookup;
};

LookupState& lookupState()
{
    static LookupState state;
    return state;
}

} // namespace

std::filesystem::path logFolder(AppFolder folder)
{
    LogFolderLookup lookup;
    {
        const std::lock_guard lock(lookupState().mutex);
        lookup = lookupState().lookup;
    }
    return lookup ? lookup(folder) : vitraneURL(folder, false);
}

void setLogFolderLookup(LogFolderLookup lookup)
{
    const std::lock_guard lock(lookupState().mutex);
    lookupState().lookup = std::move(lookup);
}

} // namespace vitrane::app
