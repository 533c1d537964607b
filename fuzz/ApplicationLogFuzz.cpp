// The application log's files: whatever reads is written record by record as a file would hold
// it, and that text reads and writes again to the same text.
#include "content/support/ApplicationLog.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string fileText(const std::vector<vitrane::core::ApplicationLog::Record>& records)
{
    std::string text = "[";
    for (const auto& record : records) {
        const auto written = vitrane::core::ApplicationLog::encodeRecord(record);
        fuzz::check(written.isSuccess(), "a record read encodes");
        if (text.size() > 1)
            text += ",";
        text += written.value();
    }
    return text + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::ApplicationLog;
    const auto records = ApplicationLog::decodeRecords(fuzz::text(data, size));
    if (records.isFailure())
        return 0;
    const auto written = fileText(records.value());
    const auto again = ApplicationLog::decodeRecords(written);
    fuzz::check(again.isSuccess(), "a written file reads");
    fuzz::check(again.value().size() == records.value().size(), "every record reads back");
    fuzz::check(fileText(again.value()) == written, "writing again gives the same text");
    return 0;
}
