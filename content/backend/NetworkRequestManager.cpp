#include "content/backend/NetworkRequestManager.h"

#include <cxxabi.h>

#include <boost/json/value.hpp>
#include <glib.h>

#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXHeader.h"
#include "content/support/ActivityProgress.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/json/JSON.h"
#include "foundation/logging/Log.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/URL.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

using foundation::logging::Log;
using foundation::network::HTTPHeader;
using foundation::network::LogSettings;
using foundation::network::URLRequest;

namespace {

constexpr double longTimeoutInterval = 600;
constexpr double urlRequestTimeoutInterval = 60;

bool headerNamesMatch(std::string_view a, std::string_view b)
{
    return foundation::network::headerNamesEqual(a, b);
}

bool isSecretHeader(std::string_view name)
{
    for (const auto& secret : NetworkRequestManager::redactedHeaderNames())
        if (headerNamesMatch(secret, name))
            return true;
    for (const auto& secret : LogSettings::knownSecretHeaderNames())
        if (headerNamesMatch(secret, name))
            return true;
    return false;
}

std::string quotedText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// ["name": "value", ...] with secret values left out.
std::string headersText(const Endpoint::HeaderFields& fields)
{
    std::string text = "[";
    for (const auto& [name, value] : fields) {
        if (text.size() > 1)
            text += ", ";
        text += quotedText(name) + ": " + quotedText(isSecretHeader(name) ? std::string() : value);
    }
    return text + "]";
}

std::string headersText(const std::vector<foundation::network::HTTPHeaderField>& fields)
{
    Endpoint::HeaderFields map;
    for (const auto& field : fields)
        map[field.name] = field.value;
    return headersText(map);
}

std::string_view taskName(const foundation::network::RequestTask& task)
{
    static constexpr std::string_view names[] = {"requestData", "requestJSONEncodable", "requestCustomJSONEncodable",
        "uploadFile", "uploadData", "download", "multipartUpload", "multipartCompositeUpload", "requestParameters",
        "requestCompositeData", "requestCompositeParameters", "requestPlain"};
    const auto index = task.value().index();
    return index < std::size(names) ? names[index] : "unknown";
}

std::string_view modeName(foundation::network::RequestMode mode)
{
    switch (mode) {
    case foundation::network::RequestMode::authRequest:
        return "authRequest";
    case foundation::network::RequestMode::requiresAuth:
        return "requiresAuth";
    case foundation::network::RequestMode::noAuth:
        return "noAuth";
    }
    return "unknown";
}

// The endpoint for failure logs: every field but the body (only the task's kind), the secret
// header values and the path's query values (a signed or ticketed address carries them there).
std::string endpointText(const Endpoint& endpoint)
{
    return "Endpoint(path: " + quotedText(foundation::network::redactedURLText(endpoint.path()))
        + ", method: " + std::string(foundation::network::methodName(endpoint.method())) + ", task: "
        + std::string(taskName(endpoint.task())) + ", headerFields: " + headersText(endpoint.headerFields())
        + ", cachePolicy: " + std::to_string(static_cast<int>(endpoint.cachePolicy()))
        + ", requestMode: " + std::string(modeName(endpoint.requestMode()))
        + ", errorDescription: " + quotedText(endpoint.errorDescription()) + ")";
}

void reportUserError(const UserNetworkError& error)
{
    if (const auto handler = networkErrorHandler())
        handler->handle(error, std::nullopt);
}

// The last key of a coding path ("items[2].name" gives "name") and the path above it.
std::pair<std::string, std::string> splitCodingKey(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return {path, ""};
    return {path.substr(dot + 1), path.substr(0, dot)};
}

} // namespace

namespace detail {

std::string unqualifiedTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (const auto bracket = name.find('<'); bracket != std::string::npos)
        name.erase(bracket);
    if (const auto scope = name.rfind("::"); scope != std::string::npos)
        name.erase(0, scope + 2);
    return name;
}

foundation::network::ProgressBlock progressInto(const std::shared_ptr<ActivityProgress>& progress)
{
    if (!progress)
        return {};
    return [progress](const foundation::network::Progress& transfer) {
        progress->scheduleUpdate(ProgressValues::fromTransfer(transfer));
    };
}

} // namespace detail

NetworkRequestManager::RequestableEndpoint::RequestableEndpoint(std::string baseURL, std::string path,
    foundation::network::HTTPMethod method, foundation::network::RequestTask task,
    std::vector<foundation::network::HTTPHeader> headerFields, foundation::network::URLRequest::CachePolicy cachePolicy,
    foundation::network::RequestMode requestMode)
    : baseURL_(std::move(baseURL))
    , path_(std::move(path))
    , method_(method)
    , task_(std::move(task))
    , headerFields_(std::move(headerFields))
    , cachePolicy_(cachePolicy)
    , requestMode_(requestMode)
{
}

const std::vector<std::string>& NetworkRequestManager::redactedHeaderNames()
{
    static const std::vector<std::string> names = {std::string(QVXHeader::qvxToken), std::string(QVXHeader::accessKey)};
    return names;
}

std::shared_ptr<const LogSettings> NetworkRequestManager::makeLogSettings()
{
    return std::make_shared<const LogSettings>(false, foundation::network::MetricsDescription::compact, "",
        LogSettings::LogOptions::all, redactedHeaderNames(), std::vector<std::string>(), std::vector<std::string>(),
        std::vector<std::string>());
}

NetworkRequestManager::NetworkRequestManager(std::shared_ptr<EndpointAdapting> endpointAdapter,
    foundation::network::SessionConfiguration configuration, std::optional<URLCache> urlCache)
    : NetworkManager(
        std::move(configuration), std::nullopt, std::make_shared<foundation::network::OSLogger>(), makeLogSettings())
    , endpointAdapter_(std::move(endpointAdapter))
    , urlCache_(std::move(urlCache))
{
}

std::shared_ptr<NetworkRequestManager> NetworkRequestManager::make(std::shared_ptr<EndpointAdapting> endpointAdapter,
    foundation::network::SessionConfiguration configuration, std::optional<URLCache> urlCache)
{
    return std::make_shared<NetworkRequestManager>(std::move(endpointAdapter), std::move(configuration), urlCache);
}

std::shared_ptr<NetworkRequestManager> NetworkRequestManager::make(
    std::shared_ptr<EndpointAdapting> endpointAdapter, double timeoutInterval)
{
    auto configuration = foundation::network::SessionConfiguration::defaultConfiguration();
    configuration.timeoutIntervalForRequest = timeoutInterval;
    auto cache = endpointAdapter ? endpointAdapter->urlCache() : std::nullopt;
    return make(std::move(endpointAdapter), std::move(configuration), cache.value_or(URLCache::shared()));
}

std::shared_ptr<NetworkRequestManager> NetworkRequestManager::longTimeoutManager() const
{
    // The same roots as this manager's session trusts.
    auto configuration = session()->configuration();
    configuration.timeoutIntervalForRequest = longTimeoutInterval;
    auto cache = endpointAdapter_ ? endpointAdapter_->urlCache() : std::nullopt;
    return make(endpointAdapter_, std::move(configuration), cache.value_or(URLCache::shared()));
}

std::optional<URLCache> NetworkRequestManager::urlCache() const
{
    std::lock_guard lock(urlCacheMutex_);
    return urlCache_;
}

void NetworkRequestManager::setUrlCache(std::optional<URLCache> cache)
{
    std::lock_guard lock(urlCacheMutex_);
    urlCache_ = std::move(cache);
}

Endpoint::HeaderFields NetworkRequestManager::mergedHeaderFields(const Endpoint& endpoint) const
{
    auto merged = endpointAdapter_->headerFields(endpoint.requestMode());
    for (const auto& [name, value] : endpoint.headerFields()) {
        // Header names compare without case, so an endpoint's field replaces the adapter's of
        // any spelling rather than going out beside it.
        std::erase_if(merged, [&](const auto& entry) { return headerNamesMatch(entry.first, name); });
        merged[name] = value;
    }
    return merged;
}

NetworkRequestManager::RequestableEndpoint NetworkRequestManager::requestableEndpoint(const Endpoint& endpoint) const
{
    return RequestableEndpoint(endpointAdapter_->baseURL(), endpoint.path(), endpoint.method(), endpoint.task(),
        HTTPHeader::customHeaders(mergedHeaderFields(endpoint)), endpoint.cachePolicy(), endpoint.requestMode());
}

std::shared_ptr<foundation::network::Cancellable> NetworkRequestManager::request(const Endpoint& endpoint,
    DispatchQueue completionQueue, bool reportErrors, ProgressBlock progressBlock, RequestCompletion completion)
{
    const auto merged = mergedHeaderFields(endpoint);
    const auto endpointDescription = endpointText(endpoint);
    const auto headerDescription = headersText(merged);

    // A field with a line break could end the header early or smuggle another one in.
    for (const auto& [name, value] : merged) {
        if (foundation::network::isValidHeaderField(name, value))
            continue;
        // The name is not logged: it may be the part that holds the line break.
        Log::error("Refused a header field with a line break or an invalid name");
        if (reportErrors) {
            auto error = endpoint.userErrors().defaultError;
            error.setPath(endpoint.methodName());
            reportUserError(error);
        }
        completionQueue.async([completion = std::move(completion), path = endpoint.path()] {
            completion(RequestResult::failure(TolvarNetworkError::requestMapping(path)));
        });
        return std::make_shared<foundation::network::CancellableWrapper>();
    }

    const RequestableEndpoint requestable(endpointAdapter_->baseURL(), endpoint.path(), endpoint.method(),
        endpoint.task(), HTTPHeader::customHeaders(merged), endpoint.cachePolicy(), endpoint.requestMode());
    const auto transaction = merged.find(std::string(QVXHeader::transactionID));
    const std::string transactionID = transaction == merged.end() ? "unknown" : transaction->second;
    const auto monitor = PerformanceMonitor::shared();
    auto checkpoint = monitor->start("Calling " + endpoint.path() + " with Txn-ID " + transactionID);

    auto weak = std::weak_ptr(std::static_pointer_cast<NetworkRequestManager>(shared_from_this()));
    return NetworkManager::request(requestable, completionQueue, std::move(progressBlock),
        [weak, monitor, checkpoint = std::move(checkpoint), endpoint, reportErrors, endpointDescription,
            headerDescription, completion = std::move(completion)](RequestResult result) {
            monitor->end(checkpoint);
            const auto self = weak.lock();
            if (result.isFailure()) {
                const auto& error = result.error();
                const auto& response = error.response();
                if (response && response->request()) {
                    if (self)
                        self->logRequest(response->request(), response->metrics());
                } else {
                    Log::error([&] { return "Request endpoint: " + endpointDescription; });
                    Log::error([&] { return "Request header: " + headerDescription; });
                }
                Log::error([&] { return "Error: " + error.description(); });
                if (reportErrors) {
                    auto userError = endpoint.userErrors().defaultError;
                    if (response && isAccessKeyExpired(*response)) {
                        userError = endpoint.userError(std::optional<HTTPStatusCode>());
                        userError.setServerMessage(std::string(accessKeyExpiredMessage));
                    }
                    userError.setPath(endpoint.methodName());
                    reportUserError(userError);
                }
                return completion(result);
            }
            const auto& response = result.value();
            if (self)
                self->logRequest(response.request(), response.metrics());
            const int status = response.statusCode();
            if (status >= 200 && status <= 299)
                return completion(result);
            const auto error = TolvarNetworkError::statusCode(response);
            Log::error([&] { return "Error: " + error.description(); });
            if (reportErrors) {
                auto userError = endpoint.userError(HTTPStatusCode::fromStatus(status));
                userError.setServerMessage(Endpoint::serverMessage(error));
                userError.setPath(endpoint.methodName());
                reportUserError(userError);
            }
            completion(RequestResult::failure(error));
        });
}

foundation::Future<foundation::network::RequestResult> NetworkRequestManager::requestAsync(
    const Endpoint& endpoint, DispatchQueue completionQueue, bool reportErrors, ProgressBlock progressBlock)
{
    foundation::Promise<RequestResult> promise;
    request(endpoint, std::move(completionQueue), reportErrors, std::move(progressBlock),
        [promise](RequestResult result) { promise.complete(std::move(result)); });
    return promise.future();
}

foundation::Future<foundation::network::RequestResult> NetworkRequestManager::requestAsync(
    const Endpoint& endpoint, const std::shared_ptr<ActivityProgress>& progress)
{
    return requestAsync(endpoint, networkResponseHandlerQueue(), false, detail::progressInto(progress));
}

std::optional<URLRequest> NetworkRequestManager::urlRequest(const Endpoint& endpoint,
    const std::optional<std::map<std::string, std::string>>& queryParameters,
    std::optional<std::vector<std::uint8_t>> httpBody) const
{
    const auto base = endpointAdapter_->baseURL();
    if (!foundation::network::URL::fromString(base))
        return std::nullopt;
    auto text = base + endpoint.path();
    if (queryParameters)
        text += "?" + percentEncodedQuery(queryItems(*queryParameters));
    auto url = foundation::network::URL::fromString(text);
    if (!url)
        return std::nullopt;
    URLRequest request(std::move(*url), endpoint.cachePolicy(), urlRequestTimeoutInterval);
    request.setHTTPMethod(std::string(foundation::network::methodName(endpoint.method())));
    for (const auto& [name, value] : mergedHeaderFields(endpoint)) {
        // A request without one of its fields is not the request asked for.
        if (!request.setValue(value, name))
            return std::nullopt;
    }
    request.setHTTPBody(std::move(httpBody));
    return request;
}

bool NetworkRequestManager::isAccessKeyExpired(const Response& response)
{
    const auto parsed = foundation::JSON::object(std::span<const std::uint8_t>(response.data()));
    const auto* object = parsed ? parsed->if_object() : nullptr;
    if (!object)
        return false;
    const auto* error = object->if_contains("error");
    const auto* message = object->if_contains("message");
    return error && error->is_string() && error->get_string() == "Unauthorized" && message && message->is_string()
        && message->get_string() == accessKeyExpiredMessage;
}

std::string NetworkRequestManager::bodyText(const Response& response)
{
    // Each byte that starts no valid sequence becomes U+FFFD; NUL bytes are kept as they are.
    const auto& data = response.data();
    const auto* next = reinterpret_cast<const gchar*>(data.data());
    const auto* const end = next + data.size();
    std::string text;
    text.reserve(data.size());
    while (next < end) {
        const gchar* validEnd = nullptr;
        g_utf8_validate(next, end - next, &validEnd);
        text.append(next, validEnd);
        if (validEnd == end)
            break;
        text += *validEnd == '\0' ? std::string_view("\0", 1) : std::string_view("\xEF\xBF\xBD");
        next = validEnd + 1;
    }
    return text;
}

std::string NetworkRequestManager::receivedResponseLogMessage(const Response& response)
{
    // Sign-on answers carry tokens and keys: a JSON body is shown with them redacted.
    if (const auto parsed = foundation::JSON::object(std::span<const std::uint8_t>(response.data()))) {
        if (parsed->is_object() || parsed->is_array()) {
            const auto redacted = foundation::JSON::redacting(LogSettings::knownSecretBodyKeys(), *parsed, "");
            if (const auto text = foundation::JSON::string(redacted))
                return "Received response: " + *text;
        }
    }
    return "Received response: " + bodyText(response);
}

void NetworkRequestManager::logDecodingResponse(const Response& response)
{
    Log::debug([&] { return receivedResponseLogMessage(response); });
}

void NetworkRequestManager::logRequest(const std::optional<foundation::network::URLRequest>& request,
    const std::optional<foundation::network::Metrics>& metrics) const
{
    if (!showWebRequestLogs())
        return;
    Log::info([&] { return "Request: " + (request ? request->logDescription(*logSettings()) : std::string()); });
    if (metrics) {
        const auto text = metrics->description();
        if (const auto lineFeed = text.find('\n'); lineFeed != std::string::npos)
            Log::info([&] { return text.substr(lineFeed + 1); });
    }
    if (request && !request->allHTTPHeaderFields().empty()) {
        std::vector<foundation::network::HTTPHeaderField> shown;
        for (const auto& field : request->allHTTPHeaderFields())
            if (!isSecretHeader(field.name))
                shown.push_back(field);
        Log::info([&] { return "Request headers: " + headersText(shown); });
    }
}

void NetworkRequestManager::reportDecodingFailure(const Endpoint& endpoint, bool reportErrors, const Response& response,
    const foundation::coding::CodingError& codingError, std::string_view typeName) const
{
    using Kind = foundation::coding::CodingError::Kind;
    const auto events = vitrane::ui::SystemEventManager::shared();
    const auto send
        = [&](std::string message) { events->send(vitrane::ui::SystemEventType::error, std::move(message)); };
    switch (codingError.kind) {
    case Kind::typeMismatch:
        send("Type '" + std::string(typeName) + "' mismatch: " + codingError.debugDescription);
        send("codingPath: " + codingError.codingPath);
        break;
    case Kind::valueNotFound:
        send("Value '" + std::string(typeName) + "' not found: " + codingError.debugDescription);
        send("codingPath: " + codingError.codingPath);
        break;
    case Kind::keyNotFound: {
        const auto [key, path] = splitCodingKey(codingError.codingPath);
        send("Key '" + key + "' not found: " + codingError.debugDescription);
        send("codingPath: " + path);
        break;
    }
    case Kind::dataCorrupted:
        send("Data corrupted: " + codingError.debugDescription);
        break;
    case Kind::invalidValue:
        send("Error: " + codingError.description());
        break;
    }
    if (reportErrors) {
        auto userError = endpoint.userError(HTTPStatusCode::fromStatus(response.statusCode()));
        userError.setPath(endpoint.methodName());
        reportUserError(userError);
    }
}

} // namespace vitrane::core
