#include "platform/ui/layout/ImageLoader.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/ViewNode.h"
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

Key fileKey(const std::string& path)
{
    struct stat info { };
    std::string text = "file:" + path + '\0';
    if (::stat(path.c_str(), &info) != 0) {
        text += "missing:" + std::to_string(errno);
    } else {
        text += std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size)
            + ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
    }
    return {std::move(text), nullptr};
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
};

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
        store(key, std::move(image));
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->key == key) {
                auto waiters = std::move(it->waiters);
                pending.erase(it);
                for (auto& ready : waiters) {
                    if (ready) {
                        ready();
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

} // namespace

std::shared_ptr<const DecodedImage> ImageLoader::request(const ImageSource& source, std::function<void()> ready)
{
    Key key;
    if (auto answer = answerWithoutDecoding(source, key)) {
        return *answer;
    }
    auto& c = cache();
    if (Pending* p = c.pendingFor(key)) {
        p->waiters.push_back(std::move(ready));
        return nullptr;
    }
    c.pending.push_back({key, {std::move(ready)}});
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
