#pragma once

#include <string>

namespace foundation {

// Why DER bytes could not be read.
enum class DERError {
    badOID, // "Object identifier doesn't exist"
    parseError, // "Unable to parse data": no certificate in the input, or nesting too deep to read
    outOfBuffer, // "No buffer space available": an element runs past the end of its bytes
};

std::string description(DERError error);

} // namespace foundation
