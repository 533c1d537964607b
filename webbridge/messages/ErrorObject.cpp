#include "webbridge/messages/ErrorObject.h"

#include "foundation/coding/CodingError.h"

namespace vitrane::webbridge {

ErrorObject errorObject(const foundation::coding::CodingError& error)
{
    using Kind = foundation::coding::CodingError::Kind;
    std::int64_t code = 0;
    switch (error.kind) {
    case Kind::typeMismatch:
        code = 1000;
        break;
    case Kind::valueNotFound:
        code = 1001;
        break;
    case Kind::keyNotFound:
        code = 1002;
        break;
    case Kind::dataCorrupted:
        code = 1003;
        break;
    case Kind::invalidValue:
        code = 1004;
        break;
    }
    ErrorObject made;
    made.domain = codingErrorDomain;
    made.code = code;
    made.localizedDescription = error.description();
    return made;
}

} // namespace vitrane::webbridge
