#include "foundation/logging/EntryCoding.h"

#include "foundation/coding/Coding.h"

namespace foundation::logging {

const coding::RecordCoding<Context>& Context::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Context> table(required("date", &Context::date), required("level", &Context::level),
        required("forced", &Context::forced), required("file", &Context::file),
        required("function", &Context::function), required("line", &Context::line),
        required("thread", &Context::thread));
    return table;
}

const coding::RecordCoding<EntryRecord>& EntryRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<EntryRecord> table(
        required("context", &EntryRecord::context), required("message", &EntryRecord::message));
    return table;
}

Result<std::string, coding::CodingError> encodeEntry(const Entry& entry)
{
    return coding::encode(EntryRecord{entry.context(), entry.message()});
}

Result<EntryPtr, coding::CodingError> decodeEntry(std::string_view text)
{
    auto record = coding::decode<EntryRecord>(text);
    if (record.isFailure()) {
        return Result<EntryPtr, coding::CodingError>::failure(record.error());
    }
    auto& value = record.value();
    return Result<EntryPtr, coding::CodingError>::success(
        std::make_shared<const Entry>(std::move(value.context), std::move(value.message)));
}

} // namespace foundation::logging
