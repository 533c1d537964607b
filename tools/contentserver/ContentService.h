#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The answers of the content server program: a staff sign-on page and the back end a device
// talks to, built from a package folder. Kept apart from the HTTP server so that every answer can
// be tried without a socket (and fuzzed).

namespace tools::contentserver {

namespace fs = std::filesystem;

// The only address the sign-on page hands a ticket to: the program's sign-on window intercepts it.
inline constexpr std::string_view signOnCallback = "vitrane-signon://callback";

struct UploadedFile {
    std::string field;
    std::string content;
};

struct Request {
    std::string method; // upper case
    std::string path; // without the query
    std::multimap<std::string, std::string> parameters; // query and form fields, decoded
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::vector<UploadedFile> files;

    std::optional<std::string> parameter(const std::string& name) const;
    std::optional<std::string> header(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body{};
    std::map<std::string, std::string> headers{};
    // Sent instead of the body, in ranges when asked.
    std::optional<fs::path> file{};
    // The connection is dropped once this many bytes of the file are sent (a server that vanishes).
    std::optional<std::size_t> dropAfter{};
};

// What the server gets wrong on purpose, to try a device's failure handling.
enum class Fault {
    none,
    registration, // registration answers 500
    digest, // registration and package updates give a digest the archive does not have
    download, // archives are cut off half-way, the connection dropped
    upload, // log uploads answer 500 and nothing is kept
};
// "none", "registration", "digest", "download", "upload".
std::optional<Fault> faultNamed(std::string_view name);

// One version of the package as the server hands it out.
struct PublishedPackage {
    int version = 0;
    std::string packageID;
    std::string urlPath; // "/cdn/v<version>/<name>.zip"
    fs::path archive;
    std::string md5;
    // The archive's address is signed as a content delivery network signs one: its query carries
    // an expiry and this signature, and the archive is served only to an address that has both.
    std::string signature;
    std::time_t expires = 0;
    // "<base URL><urlPath>?Expires=<expires>&Signature=<signature>".
    std::string signedURL(const std::string& baseURL) const;
};

// The package folder zipped as the program unpacks it: every entry under one folder named like
// the archive ("<name>/..."), where <name> is the folder's name without ".qvpkg". Returns an
// error text, or nothing when the archive was written.
std::optional<std::string> zipPackageFolder(const fs::path& folder, const fs::path& archive);
// The file's MD5 digest in lower-case hexadecimal; nothing when it cannot be read.
std::optional<std::string> md5Hex(const fs::path& file);
// Random bytes in lower-case hexadecimal.
std::string randomHex(std::size_t bytes);
// Standard Base64 with padding.
std::string base64(std::string_view bytes);
// Percent-encodes every byte but letters, digits and "-._~".
std::string percentEncoded(std::string_view text);
// "HH:MM" (00:00 to 24:00) as seconds after midnight; nothing for any other text.
std::optional<int> parseClockTime(std::string_view text);

class ContentService {
public:
    struct Settings {
        std::string userName = "staff";
        std::string password;
        fs::path package; // the package folder served at registration
        fs::path workFolder; // where the archives are written
        fs::path uploads; // where uploaded logs are kept
        std::string baseURL; // "https://127.0.0.1:<port>"
        std::optional<fs::path> mediaClip; // the clip of the media list
        std::optional<fs::path> mediaPlaylist;
        // A PNG picture served at "/media/picture.png", for content that names a picture by address.
        std::optional<fs::path> picture;
        int closeAt = 24 * 3600; // seconds after local midnight
        int checkInterval = 300; // the content check's interval the configuration names
        // The log uploads' interval the configuration names; the program's own default when not given.
        std::optional<int> uploadInterval;
        std::string timezone = "UTC";
        // Seconds of the current time (tests give their own).
        std::function<std::time_t()> now;
        // Starts on the state an earlier run left in the work folder (its devices, their
        // credentials and the published packages), when there is one; the settings' package is
        // published only when the state holds none.
        bool resume = false;
    };

    explicit ContentService(Settings settings);

    // Zips and publishes the settings' package as version 1, or resumes the work folder's state;
    // an error text when it cannot. Every change of the state is kept in the work folder.
    std::optional<std::string> start();
    // Whether start() found an earlier run's state.
    bool resumed() const;
    // The port the earlier run whose state the work folder keeps listened on, if any: a resumed
    // server listens there again, since a device keeps the addresses its configuration names.
    static std::optional<int> resumedPort(const fs::path& workFolder);

    Response answer(const Request& request);

    // Publishes the folder as the next package version: the next content check finds it.
    // An error text when the folder cannot be zipped.
    std::optional<std::string> publish(const fs::path& folder);
    // Publishes the folder once the first device has registered.
    void publishAfterFirstRegistration(fs::path folder);
    void setCloseAt(int secondsAfterMidnight);
    void setFault(Fault fault);

    // Runs one command line of the server's standard input ("publish <folder>",
    // "close-at HH:MM", "fail none|registration|digest|download"); the text to print.
    std::string command(std::string_view line);

    PublishedPackage currentPackage() const;

private:
    struct Device {
        std::string deviceID;
        std::string secret;
        std::string token;
    };

    Response signOnPage(const Request& request);
    Response authenticate(const Request& request);
    Response registerDevice(const Request& request);
    Response storeHours() const;
    Response contentStatus() const;
    Response packageUpdate() const;
    Response configuration() const;
    Response mediaList() const;
    Response prices() const;
    Response stores() const;
    Response countries() const;
    Response planogram(const Request& request) const;
    Response upload(const Request& request, const std::string& kind);
    Response cdnFile(const Request& request) const;
    // The package's digest as this server gives it out (a wrong one while it fails on purpose).
    std::string givenDigest(const PublishedPackage& package) const;

    // The device a signed request comes from: its access key checks out with its shared secret.
    const Device* signedDevice(const Request& request) const;
    // The device whose token the request carries (and whose signature, when it signs).
    const Device* authorisedDevice(const Request& request) const;
    std::optional<std::string> publishLocked(const fs::path& folder);
    // The device's credentials, derived from the server's key: the state keeps no device's
    // secret or token, only the key.
    Device deviceNamed(const std::string& deviceID) const;
    fs::path stateFile() const;
    // Reads the work folder's state; an error text when it is there and cannot be taken.
    std::optional<std::string> loadStateLocked();
    void saveStateLocked() const;

    Settings settings_;
    mutable std::mutex mutex_;
    std::vector<PublishedPackage> published_;
    std::optional<fs::path> pendingUpdate_;
    std::map<std::string, std::string> tickets_; // unused service tickets and their users
    std::map<std::string, Device> devices_; // by device identifier
    int nextDeviceID_ = 1001;
    int hoursVersion_ = 1;
    Fault fault_ = Fault::none;
    int uploadCount_ = 0;
    std::string media_; // the media list's answer
    std::string key_; // the server's key, of which the devices' credentials are made
    bool resumed_ = false;
};

} // namespace tools::contentserver
