#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "content/contentdata/ContentData.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::core {

// A locale's content document read from its JSON text: what decoding the text with ContentData's
// coding table gives (ISO 8601 dates), the same value or the same error, for less. The members of
// the stored index ("entriesByID") and the entries of each dictionary are read one by one as the
// text is parsed, each by the entry's coding table, instead of standing in the parsed document as
// well.
foundation::Result<ContentData, foundation::coding::CodingError> decodeContentData(std::string_view text);

// The same reading of a text handed over in pieces, so that the whole text need not be held: a
// content file is read a piece at a time. What is read agrees with decodeContentData; a text the
// pieces cannot be read from (a fault, or a case only the ordinary reading gives) ends in none,
// and the caller then reads the whole text with decodeContentData for its value or error.
class ContentDataStreamDecoder {
public:
    ContentDataStreamDecoder();
    ~ContentDataStreamDecoder();
    ContentDataStreamDecoder(const ContentDataStreamDecoder&) = delete;
    ContentDataStreamDecoder& operator=(const ContentDataStreamDecoder&) = delete;

    // The next piece of the text; false once reading on is of no use.
    bool write(std::string_view piece);
    // The text has ended: its content, or none.
    std::optional<ContentData> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vitrane::core
