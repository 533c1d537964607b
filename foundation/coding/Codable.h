#pragma once

// The light half of the coding mechanism, for the headers that declare records.
// A record declares its coding table here and defines it in its .cpp file with
// "foundation/coding/Coding.h" (see docs/JSON-RECORDS.md):
//
//     struct ColorInfo {
//         std::string colorName;
//         double alpha = 1;
//         bool operator==(const ColorInfo&) const = default;
//         static const foundation::coding::RecordCoding<ColorInfo>& coding();
//     };

#include "foundation/coding/CodingError.h"
#include "foundation/coding/RawValues.h"

namespace foundation::coding {

template <typename T> class RecordCoding;

} // namespace foundation::coding
