#include "webbridge/serving/LoopbackMediaRelay.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::webbridge {

using platform::gtk::GObjectPtr;
using platform::web::SchemeRequest;
using platform::web::SchemeResponse;

namespace {

// Where a message keeps whether it finished (answered, or its client gone) and the file it streams.
constexpr const char* finishedKey = "vitrane-relay-finished";
constexpr const char* feedKey = "vitrane-relay-feed";
// Read and queued a piece at a time, however large the file or the range.
constexpr std::size_t pieceSize = 256 * 1024;
// What the serving service reads as "to the end of the file".
constexpr const char* farthestByte = "9223372036854775807";

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// 128 bits from the kernel's generator, as hex; empty when it has none to give.
std::string randomToken()
{
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0)
            return {};
        filled += static_cast<std::size_t>(got);
    }
    std::string token;
    char hex[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

bool isSchemeName(const std::string& scheme)
{
    return !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme.front()))
        && std::all_of(scheme.begin(), scheme.end(),
            [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// The media player asks for "bytes=N-" (from N to the end); the serving service reads ranges
// with both ends, and a range past the end of the file as reaching its end.
std::string closedRange(const std::string& range)
{
    if (range.starts_with("bytes=") && range.ends_with("-") && range.find(',') == std::string::npos
        && std::count(range.begin(), range.end(), '-') == 1 && range.size() > 7)
        return range + farthestByte;
    return range;
}

struct FileFeed {
    platform::FileDescriptor file;
    std::uint64_t position = 0;
    std::uint64_t remaining = 0;
};

// Queues the next piece of the file; the body is complete once all of it went (or the file
// ended early: the client then sees a short body and drops the connection).
void feedPiece(SoupServerMessage* message, gpointer)
{
    auto* feed = static_cast<FileFeed*>(g_object_get_data(G_OBJECT(message), feedKey));
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    if (!feed || feed->remaining == 0) {
        soup_message_body_complete(body);
        return;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(feed->remaining, pieceSize));
    auto* buffer = static_cast<char*>(g_malloc(wanted));
    std::size_t got = 0;
    if (feed->file.readAt(feed->position, buffer, wanted, got) != 0 || got == 0) {
        g_free(buffer);
        feed->remaining = 0;
        soup_message_body_complete(body);
        return;
    }
    feed->position += got;
    feed->remaining -= got;
    GBytes* piece = g_bytes_new_take(buffer, got);
    soup_message_body_append_bytes(body, piece);
    g_bytes_unref(piece);
}

void answerText(SoupServerMessage* message, guint status, const std::string& text)
{
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text.data(), text.size());
}

// Sends the scheme's answer: its status, type and headers, and its bytes or the part of its
// file, streamed. Only regular files are opened, and no link at the last step.
void answer(SoupServerMessage* message, const SchemeResponse& response)
{
    if (response.isFailure()) {
        answerText(message, SOUP_STATUS_NOT_FOUND, response.failureReason);
        return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (response.file.empty()) {
        soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
        for (const auto& [name, value] : response.headers) {
            if (lowercase(name) != "content-length")
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
        soup_server_message_set_response(message, response.contentType.empty() ? nullptr : response.contentType.c_str(),
            SOUP_MEMORY_COPY, reinterpret_cast<const char*>(response.body.data()), response.body.size());
        return;
    }
    auto feed = std::make_unique<FileFeed>();
    feed->file = platform::FileDescriptor::open(response.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info { };
    if (!feed->file || ::fstat(feed->file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        answerText(message, SOUP_STATUS_NOT_FOUND, "Cannot read " + response.file.filename().string());
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t available = response.fileOffset < size ? size - response.fileOffset : 0;
    feed->position = response.fileOffset;
    feed->remaining = std::min(available, response.fileLength.value_or(available));

    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    for (const auto& [name, value] : response.headers) {
        if (lowercase(name) != "content-length")
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    if (!response.contentType.empty())
        soup_message_headers_set_content_type(headers, response.contentType.c_str(), nullptr);
    // Whole files are answered by ranges too.
    if (!soup_message_headers_get_one(headers, "Accept-Ranges"))
        soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
    soup_message_headers_set_content_length(headers, static_cast<goffset>(feed->remaining));
    if (std::string_view(soup_server_message_get_method(message)) == "HEAD")
        return;
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    g_object_set_data_full(
        G_OBJECT(message), feedKey, feed.release(), [](gpointer data) { delete static_cast<FileFeed*>(data); });
    g_signal_connect(message, "wrote-chunk", G_CALLBACK(feedPiece), nullptr);
    feedPiece(message, nullptr);
}

} // namespace

struct LoopbackMediaRelay::Impl {
    std::string scheme;
    platform::web::SchemeHandler handler;
    GObjectPtr<SoupServer> server;
    std::string token;
    std::string host; // "127.0.0.1:<port>"
    std::string base;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl()
    {
        *alive = false;
        if (server)
            soup_server_disconnect(server.get());
    }

    // Answers one message once, on the main thread, from wherever the handler answers.
    platform::web::SchemeResponder responderFor(SoupServerMessage* message)
    {
        struct Pending {
            GObjectPtr<SoupServerMessage> message;
            std::weak_ptr<bool> alive;
            std::atomic<bool> answered{false};

            static void finish(const GObjectPtr<SoupServerMessage>& message, const std::weak_ptr<bool>& alive,
                const SchemeResponse& response)
            {
                if (!alive.lock() || g_object_get_data(G_OBJECT(message.get()), finishedKey))
                    return;
                answer(message.get(), response);
                soup_server_message_unpause(message.get());
            }
            ~Pending()
            {
                if (!answered.exchange(true)) {
                    // The handler let go without answering: the player must not wait forever.
                    platform::DispatchQueue::main().async([m = message, a = alive] {
                        finish(m, a, SchemeResponse::failure("The request was not answered."));
                    });
                }
            }
        };
        auto pending = std::make_shared<Pending>();
        pending->message = GObjectPtr<SoupServerMessage>::retain(message);
        pending->alive = alive;
        return [pending](SchemeResponse response) {
            if (pending->answered.exchange(true))
                return;
            platform::DispatchQueue::main().async(
                [m = pending->message, a = pending->alive, response = std::move(response)] {
                    Pending::finish(m, a, response);
                });
        };
    }

    void handle(SoupServerMessage* message)
    {
        g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer) {
            g_object_set_data(G_OBJECT(m), finishedKey, GINT_TO_POINTER(1));
        }),
            nullptr);
        // Another host name means a page of some other site reached the port (DNS rebinding).
        SoupMessageHeaders* requestHeaders = soup_server_message_get_request_headers(message);
        const char* hostHeader = soup_message_headers_get_one(requestHeaders, "Host");
        if (!hostHeader || hostHeader != host) {
            answerText(message, SOUP_STATUS_FORBIDDEN, "Forbidden");
            return;
        }
        // By name: libsoup's method constants are variables, and the library is loaded on the
        // first call (cmake/LazyLibraries.cmake), so the program refers to its functions only.
        const std::string_view method = soup_server_message_get_method(message);
        if (method != "GET" && method != "HEAD") {
            answerText(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed");
            return;
        }
        GUri* uri = soup_server_message_get_uri(message);
        const std::string path = g_uri_get_path(uri);
        const std::string prefix = "/" + token + "/";
        if (!path.starts_with(prefix)) {
            answerText(message, SOUP_STATUS_NOT_FOUND, "Not found");
            return;
        }
        SchemeRequest request;
        request.path = path.substr(prefix.size() - 1);
        request.uri = scheme + ":" + request.path;
        if (const char* query = g_uri_get_query(uri))
            request.uri += std::string("?") + query;
        request.method = method;
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, requestHeaders);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            std::string key = lowercase(name);
            request.headers.emplace_back(key, key == "range" ? closedRange(value) : std::string(value));
        }
        soup_server_message_pause(message);
        auto serve = handler;
        serve(request, responderFor(message));
    }
};

std::unique_ptr<LoopbackMediaRelay> LoopbackMediaRelay::start(std::string scheme, platform::web::SchemeHandler handler)
{
    auto impl = std::make_unique<Impl>();
    impl->scheme = lowercase(std::move(scheme));
    impl->handler = std::move(handler);
    impl->token = randomToken();
    if (!isSchemeName(impl->scheme) || impl->token.empty() || !impl->handler)
        return nullptr;
    impl->server = GObjectPtr<SoupServer>::adopt(static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    g_object_unref(loopback);
    GError* error = nullptr;
    const bool listening
        = soup_server_listen(impl->server.get(), address, static_cast<SoupServerListenOptions>(0), &error);
    g_object_unref(address);
    if (!listening) {
        g_clear_error(&error);
        return nullptr;
    }
    GSList* uris = soup_server_get_uris(impl->server.get());
    const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (port <= 0)
        return nullptr;
    impl->host = "127.0.0.1:" + std::to_string(port);
    impl->base = "http://" + impl->host + "/" + impl->token;
    soup_server_add_handler(
        impl->server.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
            static_cast<Impl*>(data)->handle(message);
        },
        impl.get(), nullptr);
    return std::unique_ptr<LoopbackMediaRelay>(new LoopbackMediaRelay(std::move(impl)));
}

LoopbackMediaRelay::LoopbackMediaRelay(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

LoopbackMediaRelay::~LoopbackMediaRelay() = default;

const std::string& LoopbackMediaRelay::baseAddress() const
{
    return impl_->base;
}

std::string LoopbackMediaRelay::pageScript() const
{
    // The scheme and the address hold no quote or backslash (checked and made above).
    return R"js((function () {
    const scheme = ")js"
        + impl_->scheme + R"js(:";
    if (location.protocol !== scheme)
        return;
    const relay = ")js"
        + impl_->base + R"js(";
    const relayed = (value) => {
        let url;
        try {
            url = new URL(String(value), document.baseURI);
        } catch (error) {
            return value;
        }
        return url.protocol === scheme ? relay + url.pathname + url.search + url.hash : value;
    };
    const isMedia = (node) => node instanceof HTMLMediaElement || node instanceof HTMLSourceElement;
    const setAttribute = Element.prototype.setAttribute;
    for (const prototype of [HTMLMediaElement.prototype, HTMLSourceElement.prototype]) {
        const property = Object.getOwnPropertyDescriptor(prototype, "src");
        Object.defineProperty(prototype, "src", {
            configurable: true,
            enumerable: property.enumerable,
            get: property.get,
            set(value) { property.set.call(this, relayed(value)); },
        });
    }
    Element.prototype.setAttribute = function (name, value) {
        if (isMedia(this) && String(name).toLowerCase() === "src")
            value = relayed(value);
        return setAttribute.call(this, name, value);
    };
    // Markup the parser made keeps its attributes: relayed as soon as it is in the document.
    const relay1 = (element) => {
        const value = element.getAttribute("src");
        if (value === null)
            return;
        const changed = relayed(value);
        if (changed === value)
            return;
        setAttribute.call(element, "src", changed);
        const owner = element instanceof HTMLSourceElement ? element.parentElement : null;
        if (owner instanceof HTMLMediaElement && (owner.error || owner.networkState === HTMLMediaElement.NETWORK_NO_SOURCE))
            owner.load();
    };
    new MutationObserver((records) => {
        for (const record of records) {
            if (record.type === "attributes") {
                if (isMedia(record.target))
                    relay1(record.target);
                continue;
            }
            for (const node of record.addedNodes) {
                if (node.nodeType !== Node.ELEMENT_NODE)
                    continue;
                if (isMedia(node))
                    relay1(node);
                node.querySelectorAll("video, audio, source").forEach(relay1);
            }
        }
    }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ["src"]});
})();
)js";
}

} // namespace vitrane::webbridge
