#pragma once

#include <string_view>

#include "content/contentdata/ContentData.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::core {

// A locale's content document read from its JSON text: what decoding the text with ContentData's
// coding table gives (ISO 8601 dates), the same value or the same error, for less. The members of
// the stored index ("entriesByID") are read into the index one by one as the text is parsed,
// each by the entry's coding table, instead of standing in the parsed document as well.
foundation::Result<ContentData, foundation::coding::CodingError> decodeContentData(std::string_view text);

} // namespace vitrane::core
