#include "app/signkit/WebViewResetContentMessage.h"

#include "foundation/coding/Coding.h"

namespace vitrane::app {

using namespace foundation::coding;

const RecordCoding<WebViewResetContentMessageParameters>& WebViewResetContentMessageParameters::coding()
{
    using M = WebViewResetContentMessageParameters;
    static const RecordCoding<M> table(
        optional("webViewIdentifier", &M::webViewIdentifier), required("content", &M::contentKind));
    return table;
}

const RecordCoding<WebViewResetContentMessage>& WebViewResetContentMessage::coding()
{
    using M = WebViewResetContentMessage;
    static const RecordCoding<M> table(required("action", &M::action), required("params", &M::params),
        optional("webViewIdentifier", &M::webViewIdentifier));
    return table;
}

} // namespace vitrane::app
