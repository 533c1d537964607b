#include "foundation/jwt/JOSEHeader.h"

#include "foundation/coding/Coding.h"

namespace foundation {

const coding::RecordCoding<JOSEHeader>& JOSEHeader::coding()
{
    using namespace coding;
    using Key = JOSEHeader::CodingKeys;
    static const RecordCoding<JOSEHeader> table(optional(rawValue(Key::algorithm), &JOSEHeader::algorithm),
        optional(rawValue(Key::keyID), &JOSEHeader::keyID), optional(rawValue(Key::type), &JOSEHeader::type),
        optional(rawValue(Key::contentType), &JOSEHeader::contentType));
    return table;
}

} // namespace foundation
