#include "tools/contentserver/ContentService.h"

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zip.h>

namespace tools::contentserver {

namespace {

namespace json = boost::json;

constexpr const char* packageName = "Vitrane Demo";
constexpr const char* storeNumber = "R001";
constexpr const char* storeLocale = "en_CA";

Response jsonAnswer(const json::value& value, int status = 200)
{
    return Response{.status = status, .body = json::serialize(value)};
}

Response failure(int status, const std::string& message)
{
    return jsonAnswer(json::object{{"status", status}, {"message", message}}, status);
}

std::string htmlEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string accessKey(std::string_view appID, std::string_view timestamp, std::string_view secret)
{
    const std::string message = std::string(appID) + "_" + std::string(timestamp);
    std::array<unsigned char, EVP_MAX_MD_SIZE> code{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
        reinterpret_cast<const unsigned char*>(message.data()), message.size(), code.data(), &length);
    return base64(std::string_view(reinterpret_cast<const char*>(code.data()), length));
}

// Lower-case hexadecimal of the HMAC-SHA256 of the message under the key.
std::string hmacHex(std::string_view key, std::string_view message)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> code{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
        message.size(), code.data(), &length);
    return hex(code.data(), length);
}

bool isHex(std::string_view text, std::size_t size)
{
    return text.size() == size && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The state an earlier run left is the server's own file, but read as any file is: within limits.
constexpr std::uintmax_t maxStateSize = 1 << 20;
constexpr std::size_t maxStateEntries = 10000;

// The local time's midnight (seconds) of the day holding `now`.
std::time_t midnightOf(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::string dateText(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

json::object storeRecord(const std::string& timezone)
{
    return json::object{{"storeName", "Vitrane Demo Store"}, {"storeNumber", storeNumber}, {"latitude", 45.5},
        {"longitude", -73.57}, {"timezone", timezone}, {"city", json::object{{"cityName", "Montreal"}}},
        {"country", json::object{{"countryName", "Canada"}, {"countryCode2L", "CA"}, {"countryCode3L", "CAN"}}},
        {"region", json::object{{"regionName", "Quebec"}, {"regionCode", "QC"}}}, {"distance", 0},
        {"storeHourExist", true}, {"defaultLocale", storeLocale}, {"supportedLocales", json::array{storeLocale}}};
}

} // namespace

std::string PublishedPackage::signedURL(const std::string& baseURL) const
{
    return baseURL + urlPath + "?Expires=" + std::to_string(expires) + "&Signature=" + signature;
}

std::optional<std::string> Request::parameter(const std::string& name) const
{
    const auto found = parameters.find(name);
    if (found == parameters.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> Request::header(const std::string& name) const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto found = headers.find(lower);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw std::runtime_error("no random bytes");
    return hex(random.data(), random.size());
}

std::string base64(std::string_view bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        }
    }
    return encoded;
}

std::optional<int> parseClockTime(std::string_view text)
{
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    for (const std::size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0))
        return std::nullopt;
    return hours * 3600 + minutes * 60;
}

std::optional<Fault> faultNamed(std::string_view name)
{
    if (name == "none")
        return Fault::none;
    if (name == "registration")
        return Fault::registration;
    if (name == "digest")
        return Fault::digest;
    if (name == "download")
        return Fault::download;
    if (name == "upload")
        return Fault::upload;
    return std::nullopt;
}

std::optional<std::string> md5Hex(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0)
            EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    EVP_MD_CTX_free(context);
    return hex(digest.data(), length);
}

std::optional<std::string> zipPackageFolder(const fs::path& folder, const fs::path& archive)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return "no package folder: " + folder.string();
    const std::string name = folder.filename() == "" ? folder.parent_path().stem().string() : folder.stem().string();
    fs::create_directories(archive.parent_path(), error);
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return "the archive cannot be written: " + archive.string();
    bool written = true;
    const auto add = [&](const std::string& entry, const std::string& bytes) {
        zip_fileinfo info{};
        written = written
            && zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1)
                == ZIP_OK
            && (bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK)
            && zipCloseFileInZip(zip) == ZIP_OK;
    };
    add(name + "/", "");
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Links are not followed out of the folder, and not served.
        if (it->is_symlink())
            continue;
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string relative = name + "/" + fs::relative(entry, folder).generic_string();
        if (fs::is_directory(entry)) {
            add(relative + "/", "");
            continue;
        }
        std::ifstream in(entry, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        add(relative, bytes.str());
    }
    if (zipClose(zip, nullptr) != ZIP_OK || !written || error)
        return "the archive could not be written: " + archive.string();
    return std::nullopt;
}

ContentService::ContentService(Settings settings)
    : settings_(std::move(settings))
{
    if (!settings_.now)
        settings_.now = [] { return std::time(nullptr); };
}

std::optional<std::string> ContentService::start()
{
    const std::lock_guard lock(mutex_);
    if (settings_.resume)
        if (auto failed = loadStateLocked())
            return failed;
    if (key_.empty())
        key_ = randomHex(32);
    if (published_.empty())
        if (auto failed = publishLocked(settings_.package))
            return failed;
    saveStateLocked();
    json::object item{{"type", "CURRENT"}};
    json::array clips;
    json::array playlists;
    if (settings_.mediaClip) {
        const auto md5 = md5Hex(*settings_.mediaClip);
        std::error_code error;
        const auto size = fs::file_size(*settings_.mediaClip, error);
        if (!md5 || error)
            return "the media clip cannot be read: " + settings_.mediaClip->string();
        clips.push_back(json::object{{"zmmFileName", settings_.mediaClip->filename().string()},
            {"zmmFileTotalSize", size}, {"cdnUrl", settings_.baseURL + "/media/clip"}, {"md5", *md5}});
    }
    if (settings_.mediaPlaylist) {
        const auto md5 = md5Hex(*settings_.mediaPlaylist);
        if (!md5)
            return "the media playlist cannot be read: " + settings_.mediaPlaylist->string();
        playlists.push_back(json::object{{"playlistMetadataFileName", settings_.mediaPlaylist->filename().string()},
            {"cdnUrl", settings_.baseURL + "/media/playlist"}, {"md5", *md5}});
    }
    item["zmmFiles"] = std::move(clips);
    item["playlistMetadataFiles"] = std::move(playlists);
    media_ = json::serialize(json::array{item});
    return std::nullopt;
}

std::optional<std::string> ContentService::publishLocked(const fs::path& folder)
{
    PublishedPackage package;
    package.version = static_cast<int>(published_.size()) + 1;
    package.packageID = "PKG-" + std::to_string(package.version);
    const std::string name = folder.filename() == "" ? folder.parent_path().stem().string() : folder.stem().string();
    if (name.empty() || name == "." || name == "..")
        return "the package folder has no name: " + folder.string();
    const std::string version = "v" + std::to_string(package.version);
    package.urlPath = "/cdn/" + version + "/" + percentEncoded(name) + ".zip";
    package.archive = settings_.workFolder / version / (name + ".zip");
    if (auto failed = zipPackageFolder(folder, package.archive))
        return failed;
    const auto md5 = md5Hex(package.archive);
    if (!md5)
        return "the archive cannot be read: " + package.archive.string();
    package.md5 = *md5;
    package.signature = randomHex(20);
    package.expires = settings_.now() + 7 * 86400;
    published_.push_back(std::move(package));
    saveStateLocked();
    return std::nullopt;
}

bool ContentService::resumed() const
{
    const std::lock_guard lock(mutex_);
    return resumed_;
}

ContentService::Device ContentService::deviceNamed(const std::string& deviceID) const
{
    Device device;
    device.deviceID = deviceID;
    device.secret = hmacHex(key_, "secret " + deviceID);
    device.token = hmacHex(key_, "token " + deviceID).substr(0, 48);
    return device;
}

fs::path ContentService::stateFile() const
{
    return settings_.workFolder / "state.json";
}

std::optional<int> ContentService::resumedPort(const fs::path& workFolder)
{
    const auto file = workFolder / "state.json";
    std::error_code error;
    if (fs::file_size(file, error) > maxStateSize || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto value = json::parse(bytes.str(), error);
    const auto* state = error ? nullptr : value.if_object();
    const auto* port = state ? state->if_contains("port") : nullptr;
    const auto* number = port ? port->if_int64() : nullptr;
    if (!number || *number <= 0 || *number > 65535)
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<std::string> ContentService::loadStateLocked()
{
    const auto file = stateFile();
    std::error_code error;
    if (!fs::exists(file, error))
        return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > maxStateSize)
        return "the state cannot be read: " + file.string();
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto value = json::parse(bytes.str(), error);
    const auto* state = error ? nullptr : value.if_object();
    const std::string foreign = "the state is not one this server wrote: " + file.string();
    const auto text = [](const json::object& object, const char* name) -> std::optional<std::string> {
        const auto* found = object.if_contains(name);
        const auto* string = found ? found->if_string() : nullptr;
        return string ? std::optional<std::string>(std::string(string->data(), string->size())) : std::nullopt;
    };
    const auto number = [](const json::object& object, const char* name) -> std::optional<std::int64_t> {
        const auto* found = object.if_contains(name);
        const auto* integer = found ? found->if_int64() : nullptr;
        return integer ? std::optional<std::int64_t>(*integer) : std::nullopt;
    };
    const auto array = [](const json::object& object, const char* name) -> const json::array* {
        const auto* found = object.if_contains(name);
        const auto* list = found ? found->if_array() : nullptr;
        return list && list->size() <= maxStateEntries ? list : nullptr;
    };
    const auto key = state ? text(*state, "key") : std::nullopt;
    const auto* devices = state ? array(*state, "devices") : nullptr;
    const auto* packages = state ? array(*state, "published") : nullptr;
    const auto uploads = state ? number(*state, "uploads") : std::nullopt;
    if (!key || !isHex(*key, 64) || !devices || !packages || !uploads || *uploads < 0
        || *uploads > std::numeric_limits<int>::max())
        return foreign;
    key_ = *key;
    std::map<std::string, Device> known;
    int next = nextDeviceID_;
    for (const auto& entry : *devices) {
        const auto* identifier = entry.if_string();
        if (!identifier || identifier->empty() || identifier->size() > 9
            || !std::all_of(identifier->begin(), identifier->end(), [](char c) { return c >= '0' && c <= '9'; }))
            return foreign;
        const std::string deviceID(identifier->data(), identifier->size());
        known[deviceID] = deviceNamed(deviceID);
        next = std::max(next, std::stoi(deviceID) + 1);
    }
    std::vector<PublishedPackage> published;
    for (const auto& entry : *packages) {
        const auto* object = entry.if_object();
        if (!object)
            return foreign;
        PublishedPackage package;
        package.version = static_cast<int>(published.size()) + 1;
        const auto identifier = text(*object, "packageID");
        const auto urlPath = text(*object, "urlPath");
        const auto archive = text(*object, "archive");
        const auto md5 = text(*object, "md5");
        const auto signature = text(*object, "signature");
        const auto expires = number(*object, "expires");
        const std::string folder = "v" + std::to_string(package.version);
        // The archive is one this server wrote in its work folder, unchanged since.
        const fs::path relative = archive ? fs::path(*archive).lexically_normal() : fs::path();
        if (!identifier || !urlPath || !urlPath->starts_with("/cdn/" + folder + "/") || !md5 || !isHex(*md5, 32)
            || !signature || !isHex(*signature, 40) || !expires || relative.empty() || relative.is_absolute()
            || *relative.begin() != folder || relative.filename() != relative.lexically_relative(folder))
            return foreign;
        package.packageID = *identifier;
        package.urlPath = *urlPath;
        package.archive = settings_.workFolder / relative;
        if (md5Hex(package.archive) != *md5)
            return "the archive " + package.archive.string() + " is missing or changed since";
        package.md5 = *md5;
        package.signature = *signature;
        package.expires = static_cast<std::time_t>(*expires);
        // An address whose signature has expired is signed anew.
        if (package.expires < settings_.now()) {
            package.signature = randomHex(20);
            package.expires = settings_.now() + 7 * 86400;
        }
        published.push_back(std::move(package));
    }
    devices_ = std::move(known);
    nextDeviceID_ = next;
    published_ = std::move(published);
    uploadCount_ = static_cast<int>(*uploads);
    resumed_ = true;
    return std::nullopt;
}

void ContentService::saveStateLocked() const
{
    json::array devices;
    for (const auto& [identifier, device] : devices_)
        devices.emplace_back(identifier);
    json::array packages;
    for (const auto& package : published_)
        packages.push_back(json::object{{"packageID", package.packageID}, {"urlPath", package.urlPath},
            {"archive", package.archive.lexically_relative(settings_.workFolder).generic_string()},
            {"md5", package.md5}, {"signature", package.signature}, {"expires", package.expires}});
    json::object state{
        {"key", key_}, {"devices", std::move(devices)}, {"published", std::move(packages)}, {"uploads", uploadCount_}};
    if (const auto colon = settings_.baseURL.rfind(':'); colon != std::string::npos)
        state["port"] = std::atoi(settings_.baseURL.c_str() + colon + 1);
    const auto text = json::serialize(state);
    // The key the devices' credentials are made of is the user's alone, as a server's private key
    // is; the state is replaced in one step, never left half-written.
    const auto file = stateFile();
    auto temporary = file;
    temporary += ".tmp";
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    fs::remove(temporary, error);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = descriptor >= 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const auto count = ::write(descriptor, text.data() + done, text.size() - done);
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    written = descriptor >= 0 && ::fsync(descriptor) == 0 && written;
    if (descriptor >= 0)
        ::close(descriptor);
    if (written)
        fs::rename(temporary, file, error);
    if (!written || error)
        std::fprintf(stderr, "the state cannot be kept in %s\n", file.c_str());
}

std::optional<std::string> ContentService::publish(const fs::path& folder)
{
    const std::lock_guard lock(mutex_);
    return publishLocked(folder);
}

void ContentService::publishAfterFirstRegistration(fs::path folder)
{
    const std::lock_guard lock(mutex_);
    pendingUpdate_ = std::move(folder);
}

void ContentService::setFault(Fault fault)
{
    const std::lock_guard lock(mutex_);
    fault_ = fault;
}

std::string ContentService::givenDigest(const PublishedPackage& package) const
{
    if (fault_ != Fault::digest)
        return package.md5;
    // The digest of other bytes: as long as the real one, never equal to it.
    std::string wrong = package.md5;
    for (auto& c : wrong)
        c = c == '0' ? '1' : '0';
    return wrong;
}

void ContentService::setCloseAt(int secondsAfterMidnight)
{
    const std::lock_guard lock(mutex_);
    settings_.closeAt = secondsAfterMidnight;
    ++hoursVersion_;
}

PublishedPackage ContentService::currentPackage() const
{
    const std::lock_guard lock(mutex_);
    return published_.empty() ? PublishedPackage{} : published_.back();
}

std::string ContentService::command(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    const auto space = line.find(' ');
    const auto verb = line.substr(0, space);
    const auto argument = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (verb == "publish" && !argument.empty()) {
        if (auto failed = publish(fs::path(argument)))
            return "publish failed: " + *failed;
        const auto package = currentPackage();
        return "published " + package.packageID + " at " + package.urlPath + " (md5 " + package.md5 + ")";
    }
    if (verb == "address") {
        // The signed address of the current package's archive, as a registration hands it out:
        // for a client of the test's own (a benchmark's bare download).
        return "archive at " + currentPackage().signedURL("");
    }
    if (verb == "close-at") {
        const auto seconds = parseClockTime(argument);
        if (!seconds)
            return "close-at needs a time HH:MM";
        setCloseAt(*seconds);
        return "the store closes at " + std::string(argument);
    }
    if (verb == "fail") {
        const auto fault = faultNamed(argument);
        if (!fault)
            return "fail needs none, registration, digest, download or upload";
        setFault(*fault);
        return "failing on purpose: " + std::string(argument);
    }
    if (verb.empty())
        return {};
    return "commands: publish <package folder> | address | close-at HH:MM | fail "
           "none|registration|digest|download|upload";
}

const ContentService::Device* ContentService::signedDevice(const Request& request) const
{
    const auto key = request.header("X-Vastel-Client-Access-Key");
    const auto timestamp = request.header("X-Vastel-Client-Timestamp");
    const auto appID = request.header("X-Vastel-Client-App-ID");
    if (!key || !timestamp || !appID || timestamp->empty() || timestamp->size() > 12
        || !std::all_of(timestamp->begin(), timestamp->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
    // A signature is good for ten minutes either side of the server's clock.
    const auto age = static_cast<long long>(settings_.now()) - std::stoll(*timestamp);
    if (age > 600 || age < -600)
        return nullptr;
    // The device named by the request, else the one whose secret made the signature (a device that
    // authorised itself names no device identifier until a builder gives it one).
    const auto signs = [&](const Device& device) { return sameText(accessKey(*appID, *timestamp, device.secret), *key); };
    if (const auto deviceID = request.header("X-Vastel-Client-Device-ID")) {
        const auto device = devices_.find(*deviceID);
        return device != devices_.end() && signs(device->second) ? &device->second : nullptr;
    }
    for (const auto& [identifier, device] : devices_)
        if (signs(device))
            return &device;
    return nullptr;
}

const ContentService::Device* ContentService::authorisedDevice(const Request& request) const
{
    const auto token = request.header("X-Vastel-Client-QVX-Token");
    if (!token)
        return nullptr;
    const auto* device = signedDevice(request);
    return device && sameText(device->token, *token) ? device : nullptr;
}

Response ContentService::answer(const Request& request)
{
    const std::lock_guard lock(mutex_);
    const auto& path = request.path;
    const auto& method = request.method;
    if (path == "/signon" && (method == "GET" || method == "POST"))
        return signOnPage(request);
    if (method == "GET" && (path.starts_with("/cdn/") || path.starts_with("/media/")))
        return cdnFile(request);
    if (path == "/api/v1/authenticate/health" && method == "GET")
        return Response{.status = 204, .contentType = ""};
    if (path == "/api/v1/authenticate" && method == "POST")
        return authenticate(request);
    if (!path.starts_with("/api/v1/") && !path.starts_with("/zuul/api/v1/"))
        return failure(404, "Not Found");

    // Every other call comes from an authorised device: it signs with its shared secret.
    if (!signedDevice(request))
        return failure(401, "The request is not signed by a known device");
    // These carry the device's token as well.
    static const std::set<std::pair<std::string, std::string>> tokenRoutes{{"POST", "/api/v1/device/register"},
        {"GET", "/api/v1/stores/countries"}, {"GET", "/api/v1/stores/"}, {"GET", "/api/v1/planogram/sync"},
        {"GET", "/api/v1/zmm/content"}};
    const bool hoursPerDay
        = method == "GET" && path.starts_with("/api/v1/stores/") && path.ends_with("/hours-per-day");
    if ((tokenRoutes.contains({method, path}) || hoursPerDay) && !authorisedDevice(request))
        return failure(401, "The token is missing or unknown");

    if (method == "GET" && path == "/api/v1/device/configuration")
        return configuration();
    if (method == "GET" && path == "/api/v1/device/update/configuration")
        return configuration();
    if (method == "GET" && path == "/api/v1/translation/translations")
        return jsonAnswer(json::object{});
    if (method == "GET" && path == "/api/v1/stores/countries")
        return countries();
    if (method == "GET" && path == "/api/v1/stores/")
        return stores();
    if (hoursPerDay)
        return path == std::string("/api/v1/stores/") + storeNumber + "/hours-per-day" ? storeHours()
                                                                                       : failure(404, "No such store");
    if (method == "GET" && path == "/api/v1/device/update/store/hours")
        return storeHours();
    if (method == "GET" && path == "/api/v1/planogram/sync")
        return planogram(request);
    if (method == "POST" && path == "/api/v1/device/register")
        return registerDevice(request);
    if (method == "GET" && path == "/api/v1/device/status")
        return contentStatus();
    if (method == "POST" && path == "/api/v1/device/status")
        return jsonAnswer(json::object{});
    if (method == "GET" && path == "/api/v1/device/update/package")
        return packageUpdate();
    if (method == "GET" && (path == "/api/v1/zmm/content" || path == "/api/v1/device/update/zmm"))
        return Response{.body = media_};
    if (method == "POST" && (path == "/api/v1/device/register/price" || path == "/api/v1/device/update/price"))
        return prices();
    if (method == "POST" && path == "/api/v1/device/compare/register")
        return jsonAnswer(json::object{});
    if (method == "POST" && path == "/zuul/api/v1/logs/user-event")
        return upload(request, "user-event");
    if (method == "POST" && path == "/api/v1/logs/system-event")
        return upload(request, "system-event");
    return failure(404, "Not Found");
}

Response ContentService::signOnPage(const Request& request)
{
    const auto service = request.parameter("service").value_or("");
    // The page hands tickets to the program's callback and to nothing else.
    if (service != signOnCallback) {
        return Response{.status = 400,
            .contentType = "text/html; charset=utf-8",
            .body = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Staff sign-on</title></head>"
                    "<body><main><h1>Staff sign-on</h1><p role=\"alert\">This sign-on page only signs the Vitrane "
                    "program on.</p></main></body></html>"};
    }
    const auto appID = request.parameter("appID").value_or("");
    bool wrong = false;
    if (request.method == "POST") {
        const auto user = request.parameter("username").value_or("");
        const auto password = request.parameter("password").value_or("");
        // Both are compared in full whatever the first gives, in constant time.
        const bool rightUser = sameText(user, settings_.userName);
        const bool rightPassword = sameText(password, settings_.password);
        if (rightUser && rightPassword) {
            const std::string ticket = "ST-" + randomHex(24);
            tickets_[ticket] = user;
            Response redirect{.status = 303, .contentType = "text/plain"};
            redirect.headers["Location"] = std::string(signOnCallback) + "?ticket=" + percentEncoded(base64(ticket))
                + "&user=" + percentEncoded(user);
            redirect.headers["Cache-Control"] = "no-store";
            return redirect;
        }
        wrong = true;
    }
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>Staff sign-on</title>"
                       "<style>body{font:16px sans-serif;margin:3em auto;max-width:24em}label,input,button{display:"
                       "block;margin:.3em 0}input{width:100%;font-size:1em;padding:.3em}button{font-size:1em;"
                       "padding:.4em 1.2em;margin-top:1em}.error{color:#a00000}</style></head>\n"
                       "<body><main>\n<h1>Staff sign-on</h1>\n";
    if (wrong)
        page += "<p class=\"error\" role=\"alert\" id=\"error\">The user name or the password is wrong. "
                "Please try again.</p>\n";
    page += "<form method=\"post\" action=\"/signon\">\n"
            "<input type=\"hidden\" name=\"service\" value=\""
        + htmlEscaped(service) + "\">\n<input type=\"hidden\" name=\"appID\" value=\"" + htmlEscaped(appID)
        + "\">\n"
          "<label for=\"username\">User name</label>\n"
          "<input id=\"username\" name=\"username\" type=\"text\" autocomplete=\"username\" required autofocus"
        + std::string(wrong ? " aria-describedby=\"error\"" : "")
        + ">\n"
          "<label for=\"password\">Password</label>\n"
          "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required"
        + std::string(wrong ? " aria-invalid=\"true\" aria-describedby=\"error\"" : "")
        + ">\n"
          "<button type=\"submit\">Sign on</button>\n</form>\n</main></body></html>\n";
    Response response{.status = 200, .contentType = "text/html; charset=utf-8", .body = std::move(page)};
    response.headers["Cache-Control"] = "no-store";
    return response;
}

Response ContentService::authenticate(const Request& request)
{
    std::error_code error;
    const auto body = json::parse(request.body, error);
    const auto* object = error ? nullptr : body.if_object();
    const auto* dsToken = object && object->contains("dsToken") ? object->at("dsToken").if_string() : nullptr;
    const auto* serial = object && object->contains("serialNumber") ? object->at("serialNumber").if_string() : nullptr;
    if (!dsToken || !serial)
        return failure(400, "dsToken and serialNumber are required");
    // A service ticket signs on once.
    const auto ticket = tickets_.find(std::string(dsToken->data(), dsToken->size()));
    if (ticket == tickets_.end())
        return failure(401, "The service ticket is not valid");
    tickets_.erase(ticket);
    const auto device = deviceNamed(std::to_string(nextDeviceID_++));
    devices_[device.deviceID] = device;
    saveStateLocked();
    return jsonAnswer(json::object{{"qvxToken", device.token}, {"flags", json::array{}},
        {"deviceDetail", json::object{{"deviceID", std::stoi(device.deviceID)}, {"deviceSharedSecretKey", device.secret}}}});
}

Response ContentService::registerDevice(const Request& request)
{
    std::error_code error;
    const auto body = json::parse(request.body, error);
    const auto* object = error ? nullptr : body.if_object();
    const auto* store = object && object->contains("storeNumber") ? object->at("storeNumber").if_string() : nullptr;
    if (!store)
        return failure(400, "storeNumber is required");
    if (*store != storeNumber)
        return failure(404, "No such store");
    if (fault_ == Fault::registration)
        return failure(500, "The registration is refused");
    const auto& package = published_.back();
    auto answer = json::object{{"vastelCDNPackageURL", package.signedURL(settings_.baseURL)},
        {"vastelCDNPackageMD5", givenDigest(package)}, {"packageId", package.packageID}, {"targetDeviceCode", "J1"},
        {"zmmDeviceType", "Desk"}};
    if (pendingUpdate_) {
        const auto folder = std::move(*pendingUpdate_);
        pendingUpdate_.reset();
        if (auto failed = publishLocked(folder))
            std::fprintf(stderr, "publishing %s failed: %s\n", folder.c_str(), failed->c_str());
    }
    return jsonAnswer(answer);
}

Response ContentService::storeHours() const
{
    const auto now = settings_.now();
    json::array days;
    auto midnight = midnightOf(now);
    for (int day = 0; day < 2; ++day) {
        days.push_back(json::object{{"date", dateText(midnight)}, {"midnightTimeInUTCSeconds", midnight},
            {"startTime", 0}, {"endTime", settings_.closeAt}});
        midnight = midnightOf(midnight + 36 * 3600);
    }
    return jsonAnswer(json::object{{"storeNumber", storeNumber}, {"timezone", settings_.timezone},
        {"locales", json::array{storeLocale}}, {"days", std::move(days)}});
}

Response ContentService::contentStatus() const
{
    const auto& package = published_.back();
    return jsonAnswer(json::object{{"packageServerNotifyUUID", "package-" + std::to_string(package.version)},
        {"pricingServerNotifyUUID", "pricing-1"}, {"storeHourServerNotifyUUID", "hours-" + std::to_string(hoursVersion_)},
        {"configServerNotifyUUID", "configuration-1"}, {"secureConfigServerNotifyUUID", "store-configuration-1"},
        {"zmmServerNotifyUUID", "media-1"}});
}

Response ContentService::packageUpdate() const
{
    const auto& package = published_.back();
    return jsonAnswer(json::object{{"packageId", package.packageID},
        {"vastelCDNPackageURL", package.signedURL(settings_.baseURL)}, {"vastelCDNPackageMD5", givenDigest(package)}});
}

Response ContentService::configuration() const
{
    // The configuration a device keeps and starts with from then on, in place of the one it ships
    // with: it names this server for QA, as a real environment's names its own.
    const auto scheme = settings_.baseURL.find("://");
    const std::string host = scheme == std::string::npos ? settings_.baseURL : settings_.baseURL.substr(scheme + 3);
    json::object answer{{"verifyContentTimerInterval", settings_.checkInterval}, {"MaximumUpdateDelayTimeInterval", 1},
        {"ShouldBlockDownloadingContentDuringStoreHours", false},
        {"ShouldBlockDownloadingVideoDuringStoreHours", false},
        {"Environments",
            json::object{{"QA", json::object{{"host", host}, {"signOnURL", settings_.baseURL + "/signon"}}}}}};
    if (settings_.uploadInterval) {
        answer["UserTrackingUploadDuration"] = *settings_.uploadInterval;
        answer["SystemEventUploadTimerInterval"] = *settings_.uploadInterval;
    }
    return jsonAnswer(answer);
}

Response ContentService::prices() const
{
    return jsonAnswer(json::array{json::object{
        {"locale", storeLocale}, {"products", json::array{}}, {"accessories", json::array{}}}});
}

Response ContentService::countries() const
{
    return jsonAnswer(
        json::array{json::object{{"countryName", "Canada"}, {"countryCode2L", "CA"}, {"countryCode3L", "CAN"}}});
}

Response ContentService::stores() const
{
    return jsonAnswer(json::array{storeRecord(settings_.timezone)});
}

Response ContentService::planogram(const Request& request) const
{
    const auto planogramID = request.parameter("planoID").value_or("PLANO-1");
    const json::object product{{"name", packageName}, {"locale", storeLocale}, {"partNumber", "DEMO1"},
        {"imageUrl", settings_.baseURL + "/media/none.png"}};
    return jsonAnswer(json::object{{"heroProduct", product}, {"familyName", packageName},
        {"otherProducts", json::array{}}, {"planogramID", planogramID},
        {"packageID", published_.back().packageID}, {"isLindrel", false}, {"apps", json::array{}}});
}

Response ContentService::upload(const Request& request, const std::string& kind)
{
    if (request.files.empty())
        return failure(400, "No file was uploaded");
    if (fault_ == Fault::upload)
        return failure(500, "Uploads are refused on purpose");
    std::error_code error;
    fs::create_directories(settings_.uploads, error);
    for (const auto& file : request.files) {
        // The server names what it keeps; the client's file name never reaches a path.
        const auto name = kind + "-" + std::to_string(++uploadCount_) + ".zip";
        std::ofstream out(settings_.uploads / name, std::ios::binary);
        out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
        if (!out)
            return failure(500, "The upload could not be kept");
    }
    // A resumed server names its uploads after the earlier run's.
    saveStateLocked();
    return Response{.status = 200, .contentType = "", .body = ""};
}

Response ContentService::cdnFile(const Request& request) const
{
    for (const auto& package : published_) {
        if (request.path != package.urlPath)
            continue;
        const auto signature = request.parameter("Signature");
        const auto expires = request.parameter("Expires");
        if (!signature || !expires || !sameText(*signature, package.signature)
            || *expires != std::to_string(package.expires) || package.expires < settings_.now())
            return failure(403, "The address is not signed");
        Response archive{.contentType = "application/zip", .file = package.archive};
        if (fault_ == Fault::download) {
            std::error_code error;
            archive.dropAfter = static_cast<std::size_t>(fs::file_size(package.archive, error) / 2);
        }
        return archive;
    }
    if (request.path == "/media/clip" && settings_.mediaClip)
        return Response{.contentType = "video/webm", .file = *settings_.mediaClip};
    if (request.path == "/media/playlist" && settings_.mediaPlaylist)
        return Response{.contentType = "application/json", .file = *settings_.mediaPlaylist};
    if (request.path == "/media/picture.png" && settings_.picture)
        return Response{.contentType = "image/png", .file = *settings_.picture};
    return failure(404, "Not Found");
}

} // namespace tools::contentserver
