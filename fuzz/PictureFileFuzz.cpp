// A picture file checked before it is drawn (its header read at once, the rest decoded on a
// worker): the answer given while decoding runs either agrees with what decoding finds or is
// revised once; the settled answer is the decoder's own verdict and size, and a refusal by the
// header is one the decoder makes too.
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::ui;
    static const auto path
        = std::filesystem::temp_directory_path() / ("vitrane-picture-file-fuzz-" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ImageLoader::clearCache();
    int revisions = 0;
    const auto provisional = ImageLoader::checkFile(path.string(), [&revisions] { ++revisions; });
    fuzz::check(provisional.has_value(), "a readable file is checked");
    while (ImageLoader::pendingCount() > 0)
        g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) { }
    const auto settled = ImageLoader::checkFile(path.string(), {});
    fuzz::check(settled && settled->settled, "a decoded file's answer is final");

    const auto decoded = decodeImage(data, size);
    const bool shown = !decoded->error();
    fuzz::check(settled->shown == shown, "the final verdict is the decoder's");
    fuzz::check(!shown || settled->size == decoded->size(), "the final size is the decoded size");
    if (provisional->settled)
        fuzz::check(*provisional == *settled, "a refusal by the header is final");
    const bool agrees = provisional->shown == shown && (!shown || provisional->size == decoded->size());
    const bool looksSame = !shown && !provisional->size;
    fuzz::check(revisions == ((agrees || looksSame) ? 0 : 1), "a provisional answer decoding contradicts is revised once");
    std::filesystem::remove(path);
    ImageLoader::clearCache();
    return 0;
}
