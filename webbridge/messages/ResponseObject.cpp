#include "webbridge/messages/ResponseObject.h"

#include "foundation/coding/Coding.h"
#include "webbridge/messages/Serializable.h"

namespace vitrane::webbridge {

using namespace foundation::coding;

const RecordCoding<ResponseObject>& ResponseObject::coding()
{
    static const RecordCoding<ResponseObject> table(required("success", &ResponseObject::success));
    return table;
}

template <typename T> const RecordCoding<DataResponseObject<T>>& DataResponseObject<T>::coding()
{
    using R = DataResponseObject<T>;
    static const RecordCoding<R> table(required("data", &R::data), required("success", &R::success));
    return table;
}

template struct DataResponseObject<QueryDeviceResponseModel>;
template struct DataResponseObject<JSONMessageModel>;

ErrorResponseObject ErrorResponseObject::from(const ErrorObject& error)
{
    return {error.code, error.localizedDescription, false};
}

const RecordCoding<ErrorResponseObject>& ErrorResponseObject::coding()
{
    using R = ErrorResponseObject;
    static const RecordCoding<R> table(
        required("code", &R::code), required("message", &R::message), required("success", &R::success));
    return table;
}

std::optional<std::string> errorReplyText(const ErrorObject& error)
{
    return serializedString(ErrorResponseObject::from(error));
}

} // namespace vitrane::webbridge
