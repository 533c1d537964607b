#pragma once

// The definition of serializedData(), for the .cpp files that instantiate it for their types:
//     template std::optional<SerializedData> serializedData(const MyRecord&);

#include "foundation/coding/Coding.h"
#include "webbridge/messages/Serializable.h"

namespace vitrane::webbridge {

template <typename T> std::optional<SerializedData> serializedData(const T& value)
{
    static_assert(foundation::coding::Codable<T>, "a serializable value is a coded value");
    auto text = foundation::coding::encode(value);
    if (text.isFailure())
        return std::nullopt;
    return SerializedData(text.value().begin(), text.value().end());
}

} // namespace vitrane::webbridge
