#pragma once

#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/core/Result.h"
#include "foundation/logging/Context.h"
#include "foundation/logging/Entry.h"

namespace foundation::logging {

// The JSON form of an entry (dates in ISO 8601): {"context": {...}, "message": "..."}. Entries are
// shared objects that cannot be filled in place, so they are read through this
// plain record and then made.
struct EntryRecord {
    Context context;
    std::string message;

    static const coding::RecordCoding<EntryRecord>& coding();
};

foundation::Result<std::string, coding::CodingError> encodeEntry(const Entry& entry);
foundation::Result<EntryPtr, coding::CodingError> decodeEntry(std::string_view text);

} // namespace foundation::logging
