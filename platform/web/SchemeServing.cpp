// Answering a page's requests under the web host's custom schemes: files streamed in parts, the
// request described for its handler and the answer handed back to the web engine.
#include "platform/web/SchemeServing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gunixinputstream.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <new>
#include <set>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/NoDestructor.h"

// A stream of one part of a file (a byte range), read with pread so that only
// the part is ever read, however large the file.
struct VitraneFilePartStream {
    GInputStream parent;
    // Constructed in place in init and destroyed in finalize: GObject knows no C++.
    platform::FileDescriptor file;
    guint64 position;
    guint64 remaining;
    // GIO reads the stream on its worker threads, one step at a time, and hands it over between
    // them (and from the thread that made it) through its own locks, which the thread sanitizer
    // cannot see. Each step takes the state above with an acquire and gives it back with a
    // release on this flag: the order GIO already keeps, stated in terms of our own.
    std::atomic<bool> handedOver;
};

namespace {

// One step over a file-part stream's state (see handedOver).
class FilePartStep {
public:
    explicit FilePartStep(VitraneFilePartStream* stream)
        : stream_(stream)
    {
        stream_->handedOver.load(std::memory_order_acquire);
    }
    ~FilePartStep() { stream_->handedOver.store(true, std::memory_order_release); }
    FilePartStep(const FilePartStep&) = delete;
    FilePartStep& operator=(const FilePartStep&) = delete;

private:
    VitraneFilePartStream* stream_;
};

} // namespace
struct VitraneFilePartStreamClass {
    GInputStreamClass parentClass;
};
G_DEFINE_TYPE(VitraneFilePartStream, vitrane_file_part_stream, G_TYPE_INPUT_STREAM)

static gssize vitraneFilePartRead(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error)
{
    auto* self = reinterpret_cast<VitraneFilePartStream*>(stream);
    FilePartStep step(self);
    const std::size_t wanted
        = static_cast<std::size_t>(std::min<guint64>(std::min<gsize>(count, G_MAXSSIZE), self->remaining));
    std::size_t got = 0;
    if (const int failure = self->file.readAt(self->position, buffer, wanted, got)) {
        g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(failure), g_strerror(failure));
        return -1;
    }
    self->position += got;
    // A file that shrank ends the part early.
    self->remaining = got < wanted ? 0 : self->remaining - got;
    return static_cast<gssize>(got);
}

static gboolean vitraneFilePartClose(GInputStream* stream, GCancellable*, GError**)
{
    auto* self = reinterpret_cast<VitraneFilePartStream*>(stream);
    FilePartStep step(self);
    self->file.reset();
    return TRUE;
}

static void vitraneFilePartFinalize(GObject* object)
{
    auto* self = reinterpret_cast<VitraneFilePartStream*>(object);
    {
        FilePartStep step(self);
        self->file.~FileDescriptor();
    }
    G_OBJECT_CLASS(vitrane_file_part_stream_parent_class)->finalize(object);
}

static void vitrane_file_part_stream_init(VitraneFilePartStream* self)
{
    new (&self->file) platform::FileDescriptor();
    new (&self->handedOver) std::atomic<bool>(false);
}

static void vitrane_file_part_stream_class_init(VitraneFilePartStreamClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = vitraneFilePartFinalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = vitraneFilePartRead;
    G_INPUT_STREAM_CLASS(klass)->close_fn = vitraneFilePartClose;
}

namespace platform::web {

using gtk::GObjectPtr;

namespace detail {

std::string lowercase(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char character) { return std::tolower(character); });
    return text;
}

std::string schemeOf(const std::string& uri)
{
    auto colon = uri.find(':');
    return colon == std::string::npos ? std::string() : lowercase(uri.substr(0, colon));
}

void registerSchemeOnce(const std::string& scheme)
{
    static NoDestructor<std::set<std::string>> registered;
    if (!registered->insert(scheme).second) {
        return;
    }
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), onSchemeRequest, nullptr, nullptr);
    // Package pages get what https pages get (secure context, fetch of their own files).
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void finishWithError(WebKitURISchemeRequest* request, const std::string& reason)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reason.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

namespace {

// Opens an allowed file for streaming, all of it or the part the answer names:
// no link is followed at the last step, and only regular files are served.
GInputStream* openForStreaming(const SchemeResponse& answer, gint64& length)
{
    FileDescriptor file = FileDescriptor::open(answer.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (!file) {
        return nullptr;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (answer.fileOffset == 0 && !answer.fileLength) {
        length = static_cast<gint64>(size);
        return g_unix_input_stream_new(file.release(), TRUE);
    }
    const std::uint64_t available = answer.fileOffset < size ? size - answer.fileOffset : 0;
    const std::uint64_t part = std::min(available, answer.fileLength.value_or(available));
    auto* stream = static_cast<VitraneFilePartStream*>(g_object_new(vitrane_file_part_stream_get_type(), nullptr));
    {
        FilePartStep step(stream);
        stream->file = std::move(file);
        stream->position = answer.fileOffset;
        stream->remaining = part;
    }
    length = static_cast<gint64>(part);
    return G_INPUT_STREAM(stream);
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& answer)
{
    if (answer.isFailure()) {
        finishWithError(request, answer.failureReason);
        return;
    }
    GInputStream* stream = nullptr;
    gint64 length = -1;
    if (!answer.file.empty()) {
        stream = openForStreaming(answer, length);
        if (!stream) {
            finishWithError(request, "Cannot read " + answer.file.filename().string());
            return;
        }
    } else {
        GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
        stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        length = static_cast<gint64>(answer.body.size());
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    if (!answer.contentType.empty()) {
        webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
    }
    if (!answer.headers.empty()) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : answer.headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

} // namespace

SchemeRequest describe(WebKitURISchemeRequest* request)
{
    SchemeRequest out;
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    out.uri = uri ? uri : "";
    out.path = path ? path : "";
    out.method = method ? method : "GET";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            out.headers.emplace_back(lowercase(name), value);
        }
    }
    return out;
}

SchemeResponder responderFor(WebKitURISchemeRequest* request)
{
    struct Pending {
        GObjectPtr<WebKitURISchemeRequest> request;
        std::atomic<bool> answered{false};
        ~Pending()
        {
            if (!answered.exchange(true)) {
                // The handler let go without answering: the page must not wait forever.
                DispatchQueue::main().async(
                    [unanswered = request] { finishWithError(unanswered.get(), "The request was not answered."); });
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->request = GObjectPtr<WebKitURISchemeRequest>::retain(request);
    return [pending](SchemeResponse response) {
        if (pending->answered.exchange(true)) {
            return;
        }
        DispatchQueue::main().async(
            [answered = pending->request, response = std::move(response)] { finish(answered.get(), response); });
    };
}

} // namespace detail

std::string SchemeRequest::header(const std::string& name) const
{
    std::string key = detail::lowercase(name);
    for (const auto& [headerName, value] : headers) {
        if (headerName == key) {
            return value;
        }
    }
    return {};
}

SchemeResponse SchemeResponse::failure(std::string reason)
{
    SchemeResponse response;
    response.failureReason = reason.empty() ? "Failed" : std::move(reason);
    return response;
}

} // namespace platform::web
