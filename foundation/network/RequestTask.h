#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/network/AnyEncodable.h"
#include "foundation/network/MultipartFormData.h"
#include "foundation/network/ParameterEncoding.h"
#include "foundation/network/Parameters.h"

namespace foundation::network {

// What a request carries and how it is transferred. Copies share the payload.
class RequestTask {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The bytes are the body.
    struct RequestData {
        Bytes data;
    };
    // A JSON body written by a default encoder; "Content-Type" becomes "application/json"
    // unless the request has one.
    struct RequestJSONEncodable {
        AnyEncodable value;
    };
    struct RequestCustomJSONEncodable {
        AnyEncodable value;
        JSONEncoder encoder;
    };
    // Sent from the file by an upload.
    struct UploadFile {
        std::filesystem::path file;
    };
    // Sent by an upload.
    struct UploadData {
        Bytes data;
    };
    // The answer goes to a file.
    struct Download {
        std::filesystem::path downloadLocation;
    };
    // A multipart body (its header and body come from MultipartUpload).
    struct MultipartUpload {
        std::vector<MultipartFormData> parts;
    };
    // A multipart body, and the URL parameters in the query.
    struct MultipartCompositeUpload {
        std::vector<MultipartFormData> parts;
        std::map<std::string, std::string> urlParameters;
    };
    // Parameters written as the encoding says; URL encoding always goes into the query.
    struct RequestParameters {
        Parameters parameters;
        ParameterEncoding encoding;
    };
    // The bytes are the body, the URL parameters go into the query.
    struct RequestCompositeData {
        Bytes bodyData;
        Parameters urlParameters;
    };
    // Both dictionaries as the body encoding says.
    struct RequestCompositeParameters {
        Parameters bodyParameters;
        ParameterEncoding bodyEncoding;
        Parameters urlParameters;
    };
    // Nothing.
    struct RequestPlain { };

    using Value = std::variant<RequestData, RequestJSONEncodable, RequestCustomJSONEncodable, UploadFile, UploadData,
        Download, MultipartUpload, MultipartCompositeUpload, RequestParameters, RequestCompositeData,
        RequestCompositeParameters, RequestPlain>;

    static RequestTask requestData(Bytes data) { return RequestTask(RequestData{std::move(data)}); }
    static RequestTask requestJSONEncodable(AnyEncodable value)
    {
        return RequestTask(RequestJSONEncodable{std::move(value)});
    }
    static RequestTask requestCustomJSONEncodable(AnyEncodable value, JSONEncoder encoder)
    {
        return RequestTask(RequestCustomJSONEncodable{std::move(value), encoder});
    }
    static RequestTask uploadFile(std::filesystem::path file) { return RequestTask(UploadFile{std::move(file)}); }
    static RequestTask uploadData(Bytes data) { return RequestTask(UploadData{std::move(data)}); }
    static RequestTask download(std::filesystem::path downloadLocation)
    {
        return RequestTask(Download{std::move(downloadLocation)});
    }
    static RequestTask multipartUpload(std::vector<MultipartFormData> parts)
    {
        return RequestTask(MultipartUpload{std::move(parts)});
    }
    static RequestTask multipartCompositeUpload(
        std::vector<MultipartFormData> parts, std::map<std::string, std::string> urlParameters)
    {
        return RequestTask(MultipartCompositeUpload{std::move(parts), std::move(urlParameters)});
    }
    static RequestTask requestParameters(Parameters parameters, ParameterEncoding encoding)
    {
        return RequestTask(RequestParameters{std::move(parameters), encoding});
    }
    static RequestTask requestCompositeData(Bytes bodyData, Parameters urlParameters)
    {
        return RequestTask(RequestCompositeData{std::move(bodyData), std::move(urlParameters)});
    }
    static RequestTask requestCompositeParameters(
        Parameters bodyParameters, ParameterEncoding bodyEncoding, Parameters urlParameters)
    {
        return RequestTask(
            RequestCompositeParameters{std::move(bodyParameters), bodyEncoding, std::move(urlParameters)});
    }
    static RequestTask requestPlain() { return RequestTask(RequestPlain{}); }

    const Value& value() const { return *value_; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(value_.get()); }

    // Only the same case can be equal. JSON bodies never are (the value is opaque); multipart
    // parts and list parameters match in any order; other payloads compare by content.
    bool operator==(const RequestTask& other) const;

private:
    explicit RequestTask(Value value)
        : value_(std::make_shared<const Value>(std::move(value)))
    {
    }

    std::shared_ptr<const Value> value_;
};

} // namespace foundation::network
