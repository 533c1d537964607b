#include "platform/ui/layout/ImageLoader.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/FileDescriptor.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/layout/PictureHeader.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::ui {

namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Result = std::shared_ptr<const DecodedImage>;

// Failures are kept too (a missing file is not looked for on every layout); they count as a little.
constexpr std::size_t failureBytes = 256;

std::size_t costOf(const DecodedImage& image)
{
    return image.error() ? failureBytes : std::max<std::size_t>(image.byteCount(), failureBytes);
}

bool sameBytes(const Bytes& a, const Bytes& b)
{
    if (a == b) {
        return true;
    }
    if (!a || !b || a->size() != b->size()) {
        return false;
    }
    // memcmp must not see the null pointer of an empty vector.
    return a->empty() || std::memcmp(a->data(), b->data(), a->size()) == 0;
}

// A file is known by its path and by what changes when it is replaced.
struct Key {
    std::string text;
    Bytes bytes; // data pictures: the key is their hash, the bytes tell collisions apart
    bool operator==(const Key& other) const { return text == other.text && sameBytes(bytes, other.bytes); }
};

Key fileKey(const std::string& path, const struct stat& info)
{
    std::string text = "file:" + path + '\0';
    text += std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size)
        + ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
    return {std::move(text), nullptr};
}

Key fileKey(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0) {
        return {"file:" + path + '\0' + "missing:" + std::to_string(errno), nullptr};
    }
    return fileKey(path, info);
}

// The whole file behind an open descriptor, read from its start; nothing when it cannot be read
// or has grown beyond the pictures' limit.
std::optional<std::vector<std::uint8_t>> readDescriptor(const platform::FileDescriptor& descriptor)
{
    std::vector<std::uint8_t> bytes;
    struct stat info { };
    if (::fstat(descriptor.get(), &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, PictureLimits::maxFileBytes)));
    }
    std::uint8_t chunk[64 * 1024];
    while (true) {
        std::size_t n = 0;
        if (descriptor.readAt(bytes.size(), chunk, sizeof chunk, n) != 0
            || bytes.size() + n > PictureLimits::maxFileBytes) {
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            return bytes;
        }
    }
}

Key dataKey(const Bytes& bytes)
{
    std::string_view view = bytes && !bytes->empty()
        ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
        : std::string_view();
    return {"data:" + std::to_string(std::hash<std::string_view>{}(view)), bytes};
}

Result decodeFile(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) > PictureLimits::maxFileBytes) {
        return DecodedImage::failed(ImageError::tooLarge);
    }
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        bool missing = error && error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT;
        if (error) {
            g_error_free(error);
        }
        return DecodedImage::failed(missing ? ImageError::notFound : ImageError::unreadable);
    }
    auto result = decodeImage(reinterpret_cast<const std::uint8_t*>(contents), length);
    g_free(contents);
    return result;
}

Result decodeSource(const ImageSource& source)
{
    if (source.kind == ImageSource::Kind::file) {
        return decodeFile(source.name);
    }
    if (!source.bytes) {
        return DecodedImage::failed(ImageError::unreadable);
    }
    return decodeImage(source.bytes->data(), source.bytes->size());
}

struct Entry {
    Key key;
    Result image;
    std::size_t cost;
};

struct Pending {
    Key key;
    std::vector<std::function<void()>> waiters;
    // What a file's check answered while the picture was being decoded, and who wants to hear
    // when the decoded picture says otherwise.
    std::optional<PictureFileCheck> provisional;
    std::vector<std::function<void()>> revisions;
    // The size that check announced, shared with the views that wait for the picture.
    std::shared_ptr<const Size> announced;

    void setProvisional(const PictureFileCheck& check)
    {
        provisional = check;
        announced = check.size ? std::make_shared<const Size>(*check.size) : nullptr;
    }
};

PictureFileCheck settledCheck(const DecodedImage& image)
{
    PictureFileCheck check;
    check.settled = true;
    check.shown = !image.error();
    if (check.shown) {
        check.size = image.size();
    }
    return check;
}

// Whether a view shows something else once the picture is decoded than what the provisional
// answer let it lay out: another size, or no picture where a size was announced. A picture of
// unknown size that fails to decode looks the same either way: nothing, taking no room.
bool revises(const PictureFileCheck& provisional, const PictureFileCheck& decoded)
{
    if (decoded.shown) {
        return !provisional.shown || provisional.size != decoded.size;
    }
    return provisional.shown && provisional.size.has_value();
}

struct Cache {
    // Most recently used first.
    std::list<Entry> entries;
    std::unordered_multimap<std::string, std::list<Entry>::iterator> index;
    std::size_t bytes = 0;
    std::size_t limit = 192u << 20;
    std::list<Pending> pending;
    std::unordered_map<std::string, Result> symbols;
    std::unordered_map<std::string, std::vector<std::uint8_t>> symbolDocuments;
    std::vector<std::uint8_t> fallbackDocument;
    Result fallback;

    std::list<Entry>::iterator find(const Key& key)
    {
        auto [first, last] = index.equal_range(key.text);
        for (auto it = first; it != last; ++it) {
            if (it->second->key == key) {
                return it->second;
            }
        }
        return entries.end();
    }

    Result lookup(const Key& key)
    {
        auto it = find(key);
        if (it == entries.end()) {
            return nullptr;
        }
        entries.splice(entries.begin(), entries, it);
        return it->image;
    }

    void erase(std::list<Entry>::iterator it)
    {
        auto [first, last] = index.equal_range(it->key.text);
        for (auto i = first; i != last; ++i) {
            if (i->second == it) {
                index.erase(i);
                break;
            }
        }
        bytes -= it->cost;
        entries.erase(it);
    }

    void store(Key key, Result image)
    {
        if (auto old = find(key); old != entries.end()) {
            erase(old);
        }
        std::size_t cost = costOf(*image);
        entries.push_front({std::move(key), std::move(image), cost});
        index.emplace(entries.front().key.text, entries.begin());
        bytes += cost;
        trim();
    }

    void trim()
    {
        // The newest picture stays even when it alone is over the limit: it is about to be drawn.
        while (bytes > limit && entries.size() > 1) {
            erase(std::prev(entries.end()));
        }
    }

    Pending* pendingFor(const Key& key)
    {
        for (auto& p : pending) {
            if (p.key == key) {
                return &p;
            }
        }
        return nullptr;
    }

    void finish(const Key& key, Result image)
    {
        const PictureFileCheck decoded = settledCheck(*image);
        store(key, std::move(image));
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->key == key) {
                auto waiters = std::move(it->waiters);
                std::vector<std::function<void()>> revisions;
                if (it->provisional && revises(*it->provisional, decoded)) {
                    revisions = std::move(it->revisions);
                }
                pending.erase(it);
                for (auto& ready : waiters) {
                    if (ready) {
                        ready();
                    }
                }
                for (auto& revised : revisions) {
                    if (revised) {
                        revised();
                    }
                }
                return;
            }
        }
    }

    Result symbol(const std::string& name)
    {
        if (auto it = symbols.find(name); it != symbols.end()) {
            return it->second;
        }
        auto document = symbolDocuments.find(name);
        if (document == symbolDocuments.end()) {
            if (!fallback && !fallbackDocument.empty()) {
                fallback = decodeImage(fallbackDocument.data(), fallbackDocument.size());
            }
            return fallback;
        }
        auto image = decodeImage(document->second.data(), document->second.size());
        symbols.emplace(name, image);
        return image;
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

Key keyOf(const ImageSource& source)
{
    return source.kind == ImageSource::Kind::file ? fileKey(source.name) : dataKey(source.bytes);
}

bool isDecoded(const ImageSource& source)
{
    return source.kind == ImageSource::Kind::file || source.kind == ImageSource::Kind::data;
}

// What a source shows when that needs no decoding: a symbol, nothing for a
// placeholder, or the picture the cache has. Otherwise nothing, and `key` is
// what the decoded picture is to be kept under.
std::optional<Result> answerWithoutDecoding(const ImageSource& source, Key& key)
{
    requireMainThread("the picture cache");
    auto& c = cache();
    if (source.kind == ImageSource::Kind::symbol) {
        return c.symbol(source.name);
    }
    if (!isDecoded(source)) {
        return Result();
    }
    key = keyOf(source);
    if (auto image = c.lookup(key)) {
        return image;
    }
    return std::nullopt;
}

// What a picture file's first bytes tell before it is decoded (`whole`: they are the whole file),
// as the decoder would decide it: a refusal is final, with the decoder's error.
struct HeaderCheck {
    PictureFileCheck check;
    ImageError refusal = ImageError::unreadable;
};

HeaderCheck headerCheck(const std::vector<std::uint8_t>& head, bool whole)
{
    HeaderCheck answer;
    auto& check = answer.check;
    if (head.empty() && whole) {
        check.settled = true;
        return answer;
    }
    const PictureHeader header = readPictureHeader(head.data(), head.size());
    if (header.format == PictureFormat::other) {
        // SVG and the formats gdk-pixbuf sniffs: only decoding tells.
        check.shown = true;
        return answer;
    }
    if (header.width && header.height && *header.width > 0 && *header.height > 0) {
        if (!PictureLimits::allows(*header.width, *header.height)) {
            check.settled = true;
            answer.refusal = ImageError::tooLarge;
            return answer;
        }
        check.shown = true;
        check.size = Size{static_cast<double>(*header.width), static_cast<double>(*header.height)};
        return answer;
    }
    // A malformed header, or one that goes on past the bytes read.
    check.settled = whole;
    check.shown = !whole;
    return answer;
}

// Reads the first `count` bytes of an open file (fewer at its end); none on a read error.
std::optional<std::vector<std::uint8_t>> readHead(const platform::FileDescriptor& descriptor, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::size_t filled = 0;
    if (descriptor.readAt(0, bytes.data(), count, filled) != 0) {
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The bytes read of a picture header: enough for every format's size but JPEGs with large
// leading metadata, whose size then comes with decoding.
constexpr std::size_t headBytes = 64 * 1024;

} // namespace

std::shared_ptr<const DecodedImage> ImageLoader::request(
    const ImageSource& source, std::function<void()> ready, std::shared_ptr<const Size>* announced)
{
    Key key;
    if (auto answer = answerWithoutDecoding(source, key)) {
        return *answer;
    }
    auto& c = cache();
    if (Pending* p = c.pendingFor(key)) {
        p->waiters.push_back(std::move(ready));
        if (announced) {
            *announced = p->announced;
        }
        return nullptr;
    }
    c.pending.push_back({key, {std::move(ready)}, std::nullopt, {}, nullptr});
    DispatchQueue::global(QoS::userInitiated).async([key, source] {
        Result image = decodeSource(source);
        DispatchQueue::main().async([key, image] { cache().finish(key, image); });
    });
    return nullptr;
}

std::shared_ptr<const DecodedImage> ImageLoader::load(const ImageSource& source)
{
    Key key;
    if (auto answer = answerWithoutDecoding(source, key)) {
        return *answer;
    }
    Result image = decodeSource(source);
    cache().store(key, image);
    return image;
}

std::optional<PictureFileCheck> ImageLoader::checkFile(const std::string& path, std::function<void()> revised)
{
    requireMainThread("the picture cache");
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uint64_t>(info.st_size) > PictureLimits::maxFileBytes) {
        return std::nullopt;
    }
    auto& c = cache();
    Key key = fileKey(path, info);
    // Known, or being decoded: answered without opening the file.
    const auto known = [&c, &revised](const Key& k) -> std::optional<PictureFileCheck> {
        if (auto image = c.lookup(k)) {
            return settledCheck(*image);
        }
        if (Pending* p = c.pendingFor(k); p && p->provisional) {
            if (revised) {
                p->revisions.push_back(std::move(revised));
            }
            return p->provisional;
        }
        return std::nullopt;
    };
    if (auto answer = known(key)) {
        return answer;
    }
    auto descriptor = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (!descriptor) {
        return std::nullopt;
    }
    struct stat opened { };
    if (::fstat(descriptor.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
        || static_cast<std::uint64_t>(opened.st_size) > PictureLimits::maxFileBytes) {
        return std::nullopt;
    }
    if (!sameFile(info, opened)) {
        // Replaced meanwhile: what was opened is what is read.
        key = fileKey(path, opened);
        if (auto answer = known(key)) {
            return answer;
        }
    }
    const auto fileBytes = static_cast<std::size_t>(opened.st_size);
    auto head = readHead(descriptor, std::min(fileBytes, headBytes));
    if (!head) {
        return std::nullopt;
    }
    const bool whole = head->size() >= fileBytes;
    const auto [check, refusal] = headerCheck(*head, whole);
    if (check.settled) {
        if (!c.pendingFor(key)) {
            c.store(key, DecodedImage::failed(refusal));
        }
        return check;
    }
    if (Pending* p = c.pendingFor(key)) {
        // A view asked for the picture first: its decoding runs already.
        p->setProvisional(check);
        if (revised) {
            p->revisions.push_back(std::move(revised));
        }
        return check;
    }
    Pending pending{key, {}, std::nullopt, {}, nullptr};
    pending.setProvisional(check);
    if (revised) {
        pending.revisions.push_back(std::move(revised));
    }
    c.pending.push_back(std::move(pending));
    std::shared_ptr<const std::vector<std::uint8_t>> read;
    // Read by the block and closed with its last copy, whether it runs or not.
    std::shared_ptr<platform::FileDescriptor> file;
    if (whole) {
        read = std::make_shared<const std::vector<std::uint8_t>>(std::move(*head));
    } else {
        file = std::make_shared<platform::FileDescriptor>(std::move(descriptor));
    }
    DispatchQueue::global(QoS::userInitiated).async([key, read, file] {
        std::optional<std::vector<std::uint8_t>> rest;
        if (!read) {
            rest = readDescriptor(*file);
            file->reset();
        }
        const auto* bytes = read ? read.get() : rest ? &*rest : nullptr;
        Result image = bytes ? decodeImage(bytes->data(), bytes->size()) : DecodedImage::failed(ImageError::unreadable);
        DispatchQueue::main().async([key, image] { cache().finish(key, image); });
    });
    return check;
}

std::size_t ImageLoader::pendingCount()
{
    requireMainThread("the picture cache");
    return cache().pending.size();
}

void ImageLoader::registerSymbol(const std::string& name, std::vector<std::uint8_t> svg)
{
    requireMainThread("the picture cache");
    auto& c = cache();
    c.symbols.erase(name);
    c.symbolDocuments[name] = std::move(svg);
}

void ImageLoader::setFallbackSymbol(std::vector<std::uint8_t> svg)
{
    requireMainThread("the picture cache");
    auto& c = cache();
    c.fallback = nullptr;
    c.fallbackDocument = std::move(svg);
}

void ImageLoader::clearCache()
{
    requireMainThread("the picture cache");
    auto& c = cache();
    c.entries.clear();
    c.index.clear();
    c.bytes = 0;
    c.symbols.clear();
    c.fallback = nullptr;
}

void ImageLoader::setCacheLimit(std::size_t bytes)
{
    requireMainThread("the picture cache");
    cache().limit = bytes;
    cache().trim();
}

std::size_t ImageLoader::cacheLimit()
{
    requireMainThread("the picture cache");
    return cache().limit;
}

std::size_t ImageLoader::cachedBytes()
{
    requireMainThread("the picture cache");
    return cache().bytes;
}

bool ImageLoader::isCached(const ImageSource& source)
{
    requireMainThread("the picture cache");
    return isDecoded(source) && cache().find(keyOf(source)) != cache().entries.end();
}

} // namespace platform::ui
