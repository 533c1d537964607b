#pragma once

#include "foundation/core/Result.h"
#include "platform/web/SchemeHandler.h"
#include "webbridge/messages/ErrorObject.h"

namespace vitrane::webbridge {

// What serving a request gives: the answer (status, headers, the file or the part of it to
// stream), or why there is none.
using ServingResult = foundation::Result<platform::web::SchemeResponse, ErrorObject>;

// Answers the requests a web view makes under the bridge's own URL scheme.
class WebServingService {
public:
    virtual ~WebServingService();
    // May be called from any thread, for several requests at once.
    virtual ServingResult serve(const platform::web::SchemeRequest& request) const = 0;
};

// A failure of the file system (no such file, not readable, ...): the errno as code, its text as
// description.
inline constexpr const char* fileErrorDomain = "VitraneFileErrorDomain";
ErrorObject fileErrorObject(int errorNumber);

} // namespace vitrane::webbridge
