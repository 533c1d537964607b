#include "platform/defaults/UserDefaults.h"

#include <boost/json.hpp>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <stdexcept>

#include "platform/identity/AppIdentity.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/GLibPointers.h"
#include "platform/support/JSONParsing.h"
#include "platform/support/NoDestructor.h"
#include "platform/support/UTF8.h"
#include "platform/time/Clock.h"

namespace platform {
namespace json = boost::json;
namespace {

// File format: one JSON object, key -> value. JSON's own types carry truth
// values, integers, reals, texts, arrays and dictionaries; the rest are
// wrapped in one-key objects: {"$data": base64}, {"$date": nanoseconds since
// 1970}, {"$real": "nan" | "inf" | "-inf"}, and text that is not UTF-8 (a
// network name is any bytes) {"$text": base64}. A dictionary with a key that
// is not UTF-8 is {"$keyed": [key, value, ...]}, its keys written as texts.
// A dictionary that itself has one key beginning with "$" is wrapped as
// {"$dict": {...}} so it reads back as is. The file's own object is written
// as such a dictionary.
//
// Arrays and dictionaries nest at most maxNesting deep, in set() and in a
// file that is read, so whatever is written reads back: wrapped, such a
// value is at most fileDepth deep in JSON.
constexpr int maxNesting = 32;
constexpr std::size_t fileDepth = 2 * maxNesting + 3;

// How deep arrays and dictionaries nest in the value (0 for a scalar). The
// walk goes no deeper than the limit: beyond it, it answers limit + 1.
int nesting(const DefaultsValue& value, int limit = maxNesting)
{
    const auto* array = value.array();
    const auto* dictionary = value.dictionary();
    if (!array && !dictionary)
        return 0;
    if (limit <= 0)
        return 1;
    int deepest = 0;
    auto visit = [&](const DefaultsValue& element) {
        deepest = std::max(deepest, nesting(element, limit - 1));
        return deepest < limit;
    };
    if (array) {
        for (const auto& element : *array) {
            if (!visit(element))
                break;
        }
    } else {
        for (const auto& member : *dictionary) {
            if (!visit(member.second))
                break;
        }
    }
    return deepest + 1;
}

json::value wrapped(std::string_view key, json::value inner)
{
    json::object object;
    object.emplace(key, std::move(inner));
    return object;
}

json::value base64(const std::uint8_t* bytes, std::size_t size)
{
    GCharPtr text(g_base64_encode(bytes, size));
    return json::value(text.get());
}

json::value encodeText(const std::string& text)
{
    if (isValidUTF8(text))
        return json::value(text);
    return wrapped("$text", base64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

json::value encode(const DefaultsValue& value);

json::value encodeDictionary(const DefaultsValue::Dictionary& dictionary)
{
    const bool textKeys = std::all_of(
        dictionary.begin(), dictionary.end(), [](const auto& member) { return isValidUTF8(member.first); });
    if (!textKeys) {
        json::array pairs;
        for (const auto& [key, element] : dictionary) {
            pairs.push_back(encodeText(key));
            pairs.push_back(encode(element));
        }
        return wrapped("$keyed", std::move(pairs));
    }
    json::object object;
    for (const auto& [key, element] : dictionary)
        object[key] = encode(element);
    if (object.size() == 1 && object.begin()->key().starts_with("$"))
        return wrapped("$dict", std::move(object));
    return object;
}

json::value encode(const DefaultsValue& value)
{
    switch (value.kind()) {
    case DefaultsValue::Kind::boolean:
        return json::value(*value.boolean());
    case DefaultsValue::Kind::integer:
        return json::value(*value.integer());
    case DefaultsValue::Kind::real: {
        double real = *value.real();
        if (std::isfinite(real)) {
            return json::value(real);
        }
        return wrapped("$real", std::isnan(real) ? "nan" : (real > 0 ? "inf" : "-inf"));
    }
    case DefaultsValue::Kind::string:
        return encodeText(*value.string());
    case DefaultsValue::Kind::data:
        return wrapped("$data", base64(value.data()->data(), value.data()->size()));
    case DefaultsValue::Kind::date: {
        auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(value.date()->time_since_epoch());
        return wrapped("$date", static_cast<std::int64_t>(nanos.count()));
    }
    case DefaultsValue::Kind::array: {
        json::array array;
        for (const auto& element : *value.array()) {
            array.push_back(encode(element));
        }
        return array;
    }
    case DefaultsValue::Kind::dictionary:
        return encodeDictionary(*value.dictionary());
    }
    return nullptr;
}

std::optional<DefaultsValue> decode(const json::value& value);

std::optional<std::string> decodeBase64(const json::value& value)
{
    if (!value.is_string())
        return std::nullopt;
    gsize length = 0;
    GMallocPtr<guchar> bytes(g_base64_decode(value.get_string().c_str(), &length));
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

// A text, or a text that is not UTF-8 in its wrapping.
std::optional<std::string> decodeText(const json::value& value)
{
    if (const auto* text = value.if_string())
        return std::string(*text);
    if (const auto* object = value.if_object(); object && object->size() == 1 && object->begin()->key() == "$text")
        return decodeBase64(object->begin()->value());
    return std::nullopt;
}

std::optional<DefaultsValue::Dictionary> decodeKeyed(const json::value& inner)
{
    const auto* pairs = inner.if_array();
    if (!pairs || pairs->size() % 2 != 0)
        return std::nullopt;
    DefaultsValue::Dictionary dictionary;
    for (std::size_t i = 0; i < pairs->size(); i += 2) {
        auto key = decodeText((*pairs)[i]);
        if (!key)
            return std::nullopt;
        if (auto decoded = decode((*pairs)[i + 1]))
            dictionary.insert_or_assign(std::move(*key), std::move(*decoded));
    }
    return dictionary;
}

std::optional<DefaultsValue> decodeWrapped(const json::object& object)
{
    if (object.size() != 1) {
        return std::nullopt;
    }
    const auto& [key, inner] = *object.begin();
    if (key == "$data" && inner.is_string()) {
        auto bytes = decodeBase64(inner);
        return DefaultsValue(DefaultsValue::Data(bytes->begin(), bytes->end()));
    }
    if (key == "$text" && inner.is_string()) {
        return DefaultsValue(*decodeBase64(inner));
    }
    if (key == "$date" && inner.is_int64()) {
        return DefaultsValue(DefaultsValue::Date(
            std::chrono::duration_cast<DefaultsValue::Date::duration>(std::chrono::nanoseconds(inner.get_int64()))));
    }
    if (key == "$real" && inner.is_string()) {
        if (inner.get_string() == "nan") {
            return DefaultsValue(std::numeric_limits<double>::quiet_NaN());
        }
        if (inner.get_string() == "inf" || inner.get_string() == "-inf") {
            double infinity = std::numeric_limits<double>::infinity();
            return DefaultsValue(inner.get_string() == "inf" ? infinity : -infinity);
        }
    }
    if (key == "$dict" && inner.is_object()) {
        DefaultsValue::Dictionary dictionary;
        for (const auto& [k, v] : inner.get_object()) {
            if (auto decoded = decode(v)) {
                dictionary.emplace(std::string(k), std::move(*decoded));
            }
        }
        return DefaultsValue(std::move(dictionary));
    }
    if (key == "$keyed") {
        if (auto dictionary = decodeKeyed(inner))
            return DefaultsValue(std::move(*dictionary));
    }
    return std::nullopt;
}

// Lenient: what cannot be a defaults value (null) is left out.
std::optional<DefaultsValue> decode(const json::value& value)
{
    switch (value.kind()) {
    case json::kind::null:
        return std::nullopt;
    case json::kind::bool_:
        return DefaultsValue(value.get_bool());
    case json::kind::int64:
        return DefaultsValue(value.get_int64());
    case json::kind::uint64:
        if (value.get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return DefaultsValue(static_cast<std::int64_t>(value.get_uint64()));
        }
        return DefaultsValue(static_cast<double>(value.get_uint64()));
    case json::kind::double_:
        return DefaultsValue(value.get_double());
    case json::kind::string:
        return DefaultsValue(std::string(value.get_string()));
    case json::kind::array: {
        DefaultsValue::Array array;
        for (const auto& element : value.get_array()) {
            if (auto decoded = decode(element)) {
                array.push_back(std::move(*decoded));
            }
        }
        return DefaultsValue(std::move(array));
    }
    case json::kind::object: {
        if (auto wrapped = decodeWrapped(value.get_object())) {
            return wrapped;
        }
        DefaultsValue::Dictionary dictionary;
        for (const auto& [key, element] : value.get_object()) {
            if (auto decoded = decode(element)) {
                dictionary.emplace(std::string(key), std::move(*decoded));
            }
        }
        return DefaultsValue(std::move(dictionary));
    }
    }
    return std::nullopt;
}

// The values of a suite file. A value nested deeper than the writer allows
// (none of ours is) is left out and counted, so what is read can be written
// back.
UserDefaults::Dictionary decodeDocument(const json::object& document, std::size_t& leftOut)
{
    UserDefaults::Dictionary values;
    auto keep = [&](std::string key, DefaultsValue value) {
        if (nesting(value) <= maxNesting)
            values.insert_or_assign(std::move(key), std::move(value));
        else
            ++leftOut;
    };
    auto decoded = decode(document);
    if (decoded && decoded->dictionary()) {
        for (const auto& [key, value] : *decoded->dictionary())
            keep(key, value);
        return values;
    }
    // An earlier writer wrote a lone key that looks like a wrapper as it is.
    for (const auto& [key, value] : document) {
        if (auto member = decode(value))
            keep(std::string(key), std::move(*member));
    }
    return values;
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos && name.size() <= 200;
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

struct Shared {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
    UserDefaults::ProblemHandler problemHandler;
    std::map<std::pair<std::filesystem::path, std::string>, std::shared_ptr<UserDefaults>> instances;
    // Bumped when the folder is set; the suite handed out last, and the folder's count then.
    std::uint64_t folderGeneration = 0;
    std::string lastName;
    std::uint64_t lastGeneration = 0;
    std::shared_ptr<UserDefaults> last;
};

Shared& shared()
{
    static NoDestructor<Shared> instance;
    return *instance;
}

void reportProblem(const std::string& message)
{
    UserDefaults::ProblemHandler handler;
    {
        std::lock_guard lock(shared().mutex);
        handler = shared().problemHandler;
    }
    if (handler) {
        handler(message);
    }
}

std::optional<std::int64_t> leadingInteger(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    if (begin < end && *begin == '+') {
        ++begin;
    }
    std::int64_t result = 0;
    auto [ptr, ec] = std::from_chars(begin, end, result);
    return ec == std::errc() ? std::optional(result) : std::nullopt;
}

std::optional<double> leadingReal(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    double result = 0;
    auto [ptr, ec] = std::from_chars(begin, end, result);
    return ec == std::errc() ? std::optional(result) : std::nullopt;
}

std::int64_t clampToInteger(double real)
{
    if (std::isnan(real)) {
        return 0;
    }
    if (real >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (real <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(real);
}

} // namespace

std::filesystem::path UserDefaults::storageFolder()
{
    {
        std::lock_guard lock(shared().mutex);
        if (shared().folder) {
            return *shared().folder;
        }
    }
    // g_get_user_config_dir() honours $XDG_CONFIG_HOME and falls back to ~/.config.
    return std::filesystem::path(g_get_user_config_dir()) / "vitrane" / "defaults";
}

void UserDefaults::setStorageFolder(std::filesystem::path folder)
{
    std::lock_guard lock(shared().mutex);
    shared().folder = std::move(folder);
    ++shared().folderGeneration;
}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    std::string name = AppIdentity::current().bundleIdentifier;
    return suite(name.empty() ? "standard" : name);
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name)
{
    if (!isPlainFileName(name)) {
        return nullptr;
    }
    auto& state = shared();
    std::uint64_t generation = 0;
    {
        // Most askers ask for the suite asked last (views ask for the standard one as they are
        // built): while the folder stays, it is handed out without finding the folder again.
        std::lock_guard lock(state.mutex);
        if (state.last && state.lastGeneration == state.folderGeneration && state.lastName == name) {
            return state.last;
        }
        generation = state.folderGeneration;
    }
    auto folder = storageFolder();
    const auto remembered = [&](const std::shared_ptr<UserDefaults>& instance) {
        // Only while the folder is the one found above (set anew since, the count has moved on).
        state.last = instance;
        state.lastName = name;
        state.lastGeneration = generation;
        return instance;
    };
    {
        std::lock_guard lock(state.mutex);
        if (auto found = state.instances.find({folder, name}); found != state.instances.end()) {
            return remembered(found->second);
        }
    }
    // Made outside the lock: loading may report a problem, and the problem
    // handler is read under the same lock.
    auto made = std::make_shared<UserDefaults>(name, folder);
    std::lock_guard lock(state.mutex);
    auto& slot = state.instances[{folder, name}];
    if (!slot) {
        slot = std::move(made);
    }
    return remembered(slot);
}

void UserDefaults::setProblemHandler(ProblemHandler handler)
{
    std::lock_guard lock(shared().mutex);
    shared().problemHandler = std::move(handler);
}

UserDefaults::UserDefaults(std::string suiteName, std::filesystem::path folder)
    : suiteName_(std::move(suiteName))
    , folder_(std::move(folder))
    , writer_(DispatchQueue::serial("com.vastel.vitrane.defaults." + suiteName_, QoS::utility))
{
    if (!isPlainFileName(suiteName_)) {
        throw std::invalid_argument("A defaults suite name must be a plain file name");
    }
    load();
}

UserDefaults::~UserDefaults()
{
    // A change that could not be written yet gets one more try; a retry
    // still waiting on the queue then finds the store gone.
    writer_.sync([this] {
        writePending();
        *alive_ = false;
    });
}

std::filesystem::path UserDefaults::filePath() const
{
    return folder_ / (suiteName_ + ".json");
}

void UserDefaults::load()
{
    auto path = filePath();
    const auto fileName = path.filename().native();
    // Writes that a crash cut short leave their temporary files behind.
    removeStaleTemporaryFiles(folder_, [&](std::string_view target) { return target == fileName; });
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        return;
    }
    std::string problem;
    std::string text;
    bool readFailed = false;
    auto file = FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int readError = file ? file.readAll(text) : errno;
    if (readError != 0) {
        problem = errnoText(readError);
        readFailed = true;
    }
    if (problem.empty()) {
        json::error_code parseError;
        json::value document = parseJSON(text, parseError, {}, fileDepth);
        if (parseError) {
            problem = "not valid JSON";
        } else if (!document.is_object()) {
            problem = "not a JSON object";
        } else {
            std::size_t leftOut = 0;
            storage_->values = decodeDocument(document.get_object(), leftOut);
            if (leftOut > 0) {
                loadProblem_ = "The defaults file " + path.string() + " holds " + std::to_string(leftOut)
                    + " value(s) nested deeper than " + std::to_string(maxNesting) + " levels; they were left out";
                reportProblem(*loadProblem_);
            }
            return;
        }
    }

    if (readFailed) {
        // The file may be perfectly good (too many open files, an I/O hiccup):
        // leave it where it is and never write over it from this store.
        mayWrite_ = false;
        loadProblem_
            = "The defaults file " + path.string() + " could not be read (" + problem + "); changes will not be saved";
        reportProblem(*loadProblem_);
        return;
    }

    // Keep the unparsable file: move it aside before anything is written.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::current().now().time_since_epoch());
    std::filesystem::path aside;
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = path;
        aside += ".corrupt-" + std::to_string(seconds.count()) + (attempt ? "-" + std::to_string(attempt) : "");
        if (!std::filesystem::exists(aside, ec)) {
            break;
        }
    }
    std::string message = "The defaults file " + path.string() + " could not be read (" + problem + ")";
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        message += "; it was moved to " + aside.string() + " and the defaults start empty";
    } else {
        mayWrite_ = false;
        message += " nor moved aside (" + errnoText(errno) + "); changes will not be saved";
    }
    loadProblem_ = message;
    reportProblem(message);
}

std::optional<std::string> UserDefaults::loadProblem() const
{
    std::lock_guard lock(storage_->mutex);
    return loadProblem_;
}

std::optional<DefaultsValue> UserDefaults::Storage::lookup(const std::string& key) const
{
    std::lock_guard lock(mutex);
    if (auto found = arguments.find(key); found != arguments.end()) {
        return found->second;
    }
    if (auto found = values.find(key); found != values.end()) {
        return found->second;
    }
    if (auto found = registered.find(key); found != registered.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::optional<DefaultsValue> UserDefaults::objectForKey(const std::string& key) const
{
    return storage_->lookup(key);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* text = value->string()) {
        return *text;
    }
    if (const auto* integer = value->integer()) {
        return std::to_string(*integer);
    }
    if (const auto* real = value->real()) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return ec == std::errc() ? std::optional(std::string(buffer, end)) : std::nullopt;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value) {
        return false;
    }
    if (const auto* boolean = value->boolean()) {
        return *boolean;
    }
    if (const auto* text = value->string()) {
        std::string lower = *text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "true" || lower == "yes") {
            return true;
        }
        return leadingInteger(lower).value_or(0) != 0;
    }
    return doubleForKey(key) != 0;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (const auto* integer = value->integer()) {
        return *integer;
    }
    if (const auto* real = value->real()) {
        return clampToInteger(*real);
    }
    if (const auto* boolean = value->boolean()) {
        return *boolean ? 1 : 0;
    }
    if (const auto* text = value->string()) {
        return leadingInteger(*text).value_or(0);
    }
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (const auto* real = value->real()) {
        return *real;
    }
    if (const auto* integer = value->integer()) {
        return static_cast<double>(*integer);
    }
    if (const auto* boolean = value->boolean()) {
        return *boolean ? 1 : 0;
    }
    if (const auto* text = value->string()) {
        return leadingReal(*text).value_or(0);
    }
    return 0;
}

std::optional<DefaultsValue::Data> UserDefaults::dataForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->data() ? std::optional(*value->data()) : std::nullopt;
}

std::optional<DefaultsValue::Date> UserDefaults::dateForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->date() ? std::optional(*value->date()) : std::nullopt;
}

std::optional<DefaultsValue::Array> UserDefaults::arrayForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->array() ? std::optional(*value->array()) : std::nullopt;
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(const std::string& key) const
{
    auto array = arrayForKey(key);
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& element : *array) {
        if (!element.string()) {
            return std::nullopt;
        }
        texts.push_back(*element.string());
    }
    return texts;
}

std::optional<UserDefaults::Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->dictionary() ? std::optional(*value->dictionary()) : std::nullopt;
}

void UserDefaults::set(const std::string& key, DefaultsValue value)
{
    if (nesting(value) > maxNesting) {
        reportProblem("The value for the defaults key \"" + key + "\" of " + suiteName_ + " nests deeper than "
            + std::to_string(maxNesting) + " levels and was not stored");
        return;
    }
    {
        std::lock_guard lock(storage_->mutex);
        storage_->values.insert_or_assign(key, std::move(value));
        ++changeCount_;
    }
    scheduleWrite();
    changes_.send(key);
}

void UserDefaults::removeObject(const std::string& key)
{
    {
        std::lock_guard lock(storage_->mutex);
        if (storage_->values.erase(key) == 0) {
            return;
        }
        ++changeCount_;
    }
    scheduleWrite();
    changes_.send(key);
}

void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    std::lock_guard lock(storage_->mutex);
    for (const auto& [key, value] : defaults) {
        storage_->registered.insert_or_assign(key, value);
    }
}

UserDefaults::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(storage_->mutex);
    Dictionary all = storage_->arguments;
    all.insert(storage_->values.begin(), storage_->values.end()); // arguments win
    all.insert(storage_->registered.begin(), storage_->registered.end()); // stored values win
    return all;
}

void UserDefaults::setArgumentDomain(Dictionary arguments)
{
    std::lock_guard lock(storage_->mutex);
    storage_->arguments = std::move(arguments);
}

UserDefaults::Dictionary UserDefaults::argumentDomain(const std::vector<std::string>& arguments)
{
    Dictionary domain;
    for (std::size_t index = 1; index + 1 < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') {
            continue;
        }
        // The first value given for a key wins, as the command line is read left to right.
        domain.emplace(argument.substr(1), arguments[index + 1]);
        ++index;
    }
    return domain;
}

bool UserDefaults::synchronize()
{
    writer_.sync([this] { writePending(); });
    std::lock_guard lock(storage_->mutex);
    return savedCount_ == changeCount_;
}

void UserDefaults::scheduleWrite()
{
    {
        std::lock_guard lock(storage_->mutex);
        if (writeScheduled_ || !mayWrite_) {
            return;
        }
        writeScheduled_ = true;
    }
    // Coalesces a burst of changes into one write.
    writer_.async([this] { write(); });
}

void UserDefaults::writePending()
{
    {
        std::lock_guard lock(storage_->mutex);
        if (savedCount_ == changeCount_ || !mayWrite_) {
            return;
        }
    }
    write();
}

void UserDefaults::write()
{
    json::value document;
    std::uint64_t writing = 0;
    {
        std::lock_guard lock(storage_->mutex);
        writeScheduled_ = false;
        document = encodeDictionary(storage_->values);
        writing = changeCount_;
    }
    std::error_code ec;
    bool ok = true;
    if (!std::filesystem::exists(folder_, ec)) {
        ok = std::filesystem::create_directories(folder_, ec);
        if (ok) {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
        }
    }
    ok = ok && !writeFileAtomically(filePath(), json::serialize(document), {.mode = 0600});
    if (ok) {
        std::lock_guard lock(storage_->mutex);
        savedCount_ = std::max(savedCount_, writing);
        retryDelay_ = firstRetryDelay;
        return;
    }
    // The changes stay pending (a full disk, say): the next change,
    // synchronize(), the destructor or this timer writes them, whichever
    // comes first.
    if (retryScheduled_) {
        return;
    }
    retryScheduled_ = true;
    const double delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, lastRetryDelay);
    writer_.asyncAfter(delay, [this, alive = alive_] {
        if (!*alive) {
            return;
        }
        retryScheduled_ = false;
        writePending();
    });
}

AnyPublisher<std::optional<DefaultsValue>, Never> UserDefaults::publisher(const std::string& key) const
{
    using Output = std::optional<DefaultsValue>;
    class KeyValues final : public Subscriber<std::string, Never> {
    public:
        KeyValues(AnySubscriber<Output, Never> downstream, std::shared_ptr<const Storage> storage, std::string key)
            : downstream_(std::move(downstream))
            , storage_(std::move(storage))
            , key_(std::move(key))
        {
        }
        void receiveSubscription(std::shared_ptr<Subscription> subscription) override
        {
            downstream_->receiveSubscription(std::move(subscription));
            // Already registered for changes: none can slip between this read and the next.
            downstream_->receiveValue(storage_->lookup(key_));
        }
        void receiveValue(const std::string& key) override
        {
            if (key == key_) {
                downstream_->receiveValue(storage_->lookup(key_));
            }
        }
        void receiveCompletion(const Completion<Never>& completion) override
        {
            downstream_->receiveCompletion(completion);
        }

    private:
        AnySubscriber<Output, Never> downstream_;
        std::shared_ptr<const Storage> storage_;
        std::string key_;
    };
    return AnyPublisher<Output, Never>([storage = std::shared_ptr<const Storage>(storage_), changes = changes_, key](
                                           const AnySubscriber<Output, Never>& subscriber) {
        changes.subscribe(std::make_shared<KeyValues>(subscriber, storage, key));
    });
}

} // namespace platform
