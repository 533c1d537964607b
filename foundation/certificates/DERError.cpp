#include "foundation/certificates/DERError.h"

namespace foundation {

std::string description(DERError error)
{
    switch (error) {
    case DERError::badOID:
        return "Object identifier doesn't exist";
    case DERError::parseError:
        return "Unable to parse data";
    case DERError::outOfBuffer:
        return "No buffer space available";
    }
    return "Unable to parse data";
}

} // namespace foundation
