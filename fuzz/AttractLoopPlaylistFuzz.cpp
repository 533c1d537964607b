// Attract-loop playlist documents as the video manager downloads them: whatever decodes encodes,
// decodes again to an equal playlist and encodes again to the same text.
#include "fuzz/FuzzSupport.h"
#include "viewengine/media/AttractLoopPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::checkRoundTrip<vitrane::ui::AttractLoopPlaylist>(fuzz::text(data, size));
    return 0;
}
