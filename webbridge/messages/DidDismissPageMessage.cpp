#include "webbridge/messages/DidDismissPageMessage.h"

#include "foundation/coding/Coding.h"
#include "webbridge/messages/SerializableCoding.h"

namespace vitrane::webbridge {

using namespace foundation::coding;

const RecordCoding<DidDismissPageMessageParameters>& DidDismissPageMessageParameters::coding()
{
    using M = DidDismissPageMessageParameters;
    static const RecordCoding<M> table(required("pageName", &M::pageName));
    return table;
}

const RecordCoding<DidDismissPageMessage>& DidDismissPageMessage::coding()
{
    using M = DidDismissPageMessage;
    static const RecordCoding<M> table(required("action", &M::action), required("params", &M::params));
    return table;
}

template std::optional<SerializedData> serializedData(const DidDismissPageMessage&);
template std::optional<SerializedData> serializedData(const DidDismissPageMessageParameters&);

} // namespace vitrane::webbridge
