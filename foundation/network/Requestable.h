#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/network/HTTPHeader.h"
#include "foundation/network/HTTPMethod.h"
#include "foundation/network/RequestMode.h"
#include "foundation/network/RequestTask.h"
#include "foundation/network/Stub.h"
#include "foundation/network/URL.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {

class RequestableType;

// A request described as data. The back-end request catalogues implement it.
class Requestable {
public:
    virtual ~Requestable() = default;

    // Scheme, host and leading path; may be empty.
    virtual std::string baseURL() const = 0;
    // Appended to the base URL as it is: no separator is added or removed.
    virtual std::string path() const = 0;
    virtual HTTPMethod method() const = 0;
    virtual RequestTask task() const = 0;
    virtual std::optional<std::vector<HTTPHeader>> headerFields() const = 0;
    virtual RequestMode requestMode() const = 0;
    virtual URLRequest::CachePolicy cachePolicy() const = 0;
    // No canned answer unless a description says otherwise.
    virtual Stub stub() const { return Stub::noStub(); }

    // The base URL and path as a URL; absent when they make none.
    std::optional<URL> url() const;

    // A copy with the headers merged in: each replaces the headers of its name (compared
    // exactly) and goes to the end; a description without headers starts from the default
    // ones. The copy has no stub, so it always goes to the network.
    RequestableType addingHeaders(const std::vector<HTTPHeader>& headers) const;
};

// A request description that stores its parts.
class RequestableType final : public Requestable {
public:
    RequestableType(std::string baseURL, std::string path, HTTPMethod method, RequestTask task,
        URLRequest::CachePolicy cachePolicy, std::optional<std::vector<HTTPHeader>> headerFields,
        RequestMode requestMode, Stub stub = Stub::noStub());

    std::string baseURL() const override { return baseURL_; }
    std::string path() const override { return path_; }
    HTTPMethod method() const override { return method_; }
    RequestTask task() const override { return task_; }
    std::optional<std::vector<HTTPHeader>> headerFields() const override { return headerFields_; }
    RequestMode requestMode() const override { return requestMode_; }
    URLRequest::CachePolicy cachePolicy() const override { return cachePolicy_; }
    Stub stub() const override { return stub_; }

    void setBaseURL(std::string baseURL) { baseURL_ = std::move(baseURL); }
    void setPath(std::string path) { path_ = std::move(path); }
    void setMethod(HTTPMethod method) { method_ = method; }
    void setTask(RequestTask task) { task_ = std::move(task); }
    void setCachePolicy(URLRequest::CachePolicy cachePolicy) { cachePolicy_ = cachePolicy; }
    void setHeaderFields(std::optional<std::vector<HTTPHeader>> headerFields)
    {
        headerFields_ = std::move(headerFields);
    }
    void setRequestMode(RequestMode requestMode) { requestMode_ = requestMode; }
    void setStub(Stub stub) { stub_ = std::move(stub); }

private:
    std::string baseURL_;
    std::string path_;
    HTTPMethod method_;
    RequestTask task_;
    URLRequest::CachePolicy cachePolicy_;
    std::optional<std::vector<HTTPHeader>> headerFields_;
    RequestMode requestMode_;
    Stub stub_;
};

} // namespace foundation::network
