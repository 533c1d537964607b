// The run mark the last run left in the persistent data folder (the input, as the file's bytes): a
// start takes it for an unclean end only when it reads as a mark saying running, writes its own
// mark over it whatever it held, and what decodes writes and reads back equal.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program/StartupFolders.h"
#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::app::RunMark;
    const auto text = fuzz::text(data, size);
    const auto decoded = fuzz::checkRoundTrip<RunMark>(text);
    static const std::filesystem::path folder = fuzz::processFolder("vitrane-fuzz-runmark");
    const auto file = folder / "RunMark.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const auto start = vitrane::app::markRunStarted(file);
    fuzz::check(!start.failure, "the start writes its mark");
    fuzz::check(
        start.uncleanEnd.has_value() == (decoded && decoded->state == vitrane::app::RunState::running && size <= 4096),
        "only a mark saying running tells of an unclean end");
    if (start.uncleanEnd)
        fuzz::check(vitrane::app::uncleanEndLine(*start.uncleanEnd).starts_with("The last run ended uncleanly ("),
            "an unclean end has its line");
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto mark = foundation::coding::decode<RunMark>(written);
    fuzz::check(mark.isSuccess() && mark.value() == start.current, "the start's mark reads back as written");
    return 0;
}
