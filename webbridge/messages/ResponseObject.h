#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "foundation/coding/Codable.h"
#include "webbridge/messages/ErrorObject.h"
#include "webbridge/messages/RequestModels.h"

namespace vitrane::webbridge {

// The replies a page receives to its commands, as JSON text: a success reply as the request's
// result (even {"success":false}), an error reply as its error. Every key is required when read.

// A bare yes or no.
struct ResponseObject {
    bool success = false;

    bool operator==(const ResponseObject&) const = default;
    static const foundation::coding::RecordCoding<ResponseObject>& coding();
};

// An answer carrying a record: {"data":{...},"success":true}. Made from its record alone, so
// `success` is true; an operation that fails answers an error reply instead.
template <typename T> struct DataResponseObject {
    T data{};
    bool success = true;

    DataResponseObject() = default;
    explicit DataResponseObject(T data)
        : data(std::move(data))
    {
    }

    bool operator==(const DataResponseObject&) const = default;
    static const foundation::coding::RecordCoding<DataResponseObject>& coding();
};

// The answers the application gives with a record (ResponseObject.cpp codes them).
extern template struct DataResponseObject<QueryDeviceResponseModel>;
extern template struct DataResponseObject<JSONMessageModel>;

// The answer when a command failed: {"code":102,"message":"...","success":false}.
struct ErrorResponseObject {
    std::int64_t code = 0;
    std::string message;
    bool success = false;

    // The error's code and localized description, `success` false.
    static ErrorResponseObject from(const ErrorObject& error);

    bool operator==(const ErrorResponseObject&) const = default;
    static const foundation::coding::RecordCoding<ErrorResponseObject>& coding();
};

// The error text a page receives for a failure; none when it cannot be written.
std::optional<std::string> errorReplyText(const ErrorObject& error);

} // namespace vitrane::webbridge
