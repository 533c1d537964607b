// The content server program: a staff sign-on page and the back end a new device meets, on
// 127.0.0.1 over HTTPS with a root certificate it makes at every start. It fills the deployment
// folder it is given with that root, with the certificate of the configuration profile that puts
// the program in the QA environment, so that a program using that folder trusts it, and with a
// serial number for a device whose firmware states none.
//
//   vitrane-contentserver --deployment DIR [--port N] [--package DIR] [--update-package DIR]
//       [--close-at HH:MM] [--uploads DIR] [--check-interval SECONDS] [--upload-interval SECONDS]
//       [--user NAME] [--timezone ZONE] [--work DIR] [--media CLIP] [--playlist FILE] [--picture PNG]
//       [--fail none|registration|digest|download|upload] [--resume]
//
// With --resume it starts on the state an earlier run kept in the work folder (--work): it listens on
// the same port, the devices registered then are known again with the credentials they were given,
// the packages published then are served again, and the deployment's serial number stays; its root
// certificate and the staff password are new.
// Standard input takes commands: "publish <package folder>", "address" (prints the signed address
// of the current package's archive), "close-at HH:MM" and
// "fail none|registration|digest|download|upload" (what the server gets wrong on purpose). Every request
// it answers is logged on standard output (method, path, status; never a body). SIGINT or
// SIGTERM ends it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>
#include <openssl/ssl.h>

#include "tools/certificates/CertificateMaker.h"
#include "tools/contentserver/ContentService.h"

namespace {

namespace fs = std::filesystem;
using tools::contentserver::ContentService;

std::mutex outputMutex;

void say(const std::string& line)
{
    const std::lock_guard lock(outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The client's text as one log line: control characters and what is not ASCII become "?".
std::string printable(std::string text)
{
    if (text.size() > 200)
        text = text.substr(0, 200) + "...";
    for (auto& character : text)
        if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) >= 0x7f)
            character = '?';
    return text;
}

[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr,
        "%s\nusage: vitrane-contentserver --deployment DIR [--port N] [--package DIR] [--update-package DIR]\n"
        "    [--close-at HH:MM] [--uploads DIR] [--check-interval SECONDS] [--upload-interval SECONDS]\n"
        "    [--user NAME] [--timezone ZONE] [--work DIR] [--media CLIP] [--playlist FILE] [--picture PNG]\n"
        "    [--fail none|registration|digest|download|upload] [--resume]\n",
        problem.c_str());
    std::exit(2);
}

bool writeFile(const fs::path& file, const std::string& bytes, fs::perms mode)
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    fs::permissions(file, mode, error);
    return !error;
}

std::string timezoneName()
{
    if (const char* zone = std::getenv("TZ"); zone && *zone)
        return zone[0] == ':' ? zone + 1 : zone;
    std::ifstream file("/etc/timezone");
    std::string zone;
    if (std::getline(file, zone) && !zone.empty())
        return zone;
    std::error_code error;
    const auto target = fs::read_symlink("/etc/localtime", error).string();
    if (const auto at = target.find("zoneinfo/"); !error && at != std::string::npos)
        return target.substr(at + 9);
    return "UTC";
}

int fromText(const std::string& text, const char* option)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= 0)
            return value;
    } catch (const std::exception&) {
    }
    usage(std::string(option) + " needs a number");
}

volatile sig_atomic_t stopRequested = 0;
void requestStop(int)
{
    stopRequested = 1;
}

// What the command line asks for.
struct Options {
    ContentService::Settings settings;
    std::optional<fs::path> deployment;
    std::optional<fs::path> update;
    std::optional<fs::path> work;
    tools::contentserver::Fault fault = tools::contentserver::Fault::none;
    int port = 0;
};

// The command line read into the options; a wrong one ends the program with its usage.
Options readOptions(int argc, char** argv)
{
    Options options;
    auto& settings = options.settings;
    settings.timezone = timezoneName();
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(option + " needs a value");
            return argv[++i];
        };
        if (option == "--deployment")
            options.deployment = value();
        else if (option == "--port")
            options.port = fromText(value(), "--port");
        else if (option == "--package")
            settings.package = value();
        else if (option == "--update-package")
            options.update = value();
        else if (option == "--uploads")
            settings.uploads = value();
        else if (option == "--check-interval")
            settings.checkInterval = fromText(value(), "--check-interval");
        else if (option == "--upload-interval")
            settings.uploadInterval = fromText(value(), "--upload-interval");
        else if (option == "--user")
            settings.userName = value();
        else if (option == "--timezone")
            settings.timezone = value();
        else if (option == "--work")
            options.work = value();
        else if (option == "--media")
            settings.mediaClip = fs::path(value());
        else if (option == "--playlist")
            settings.mediaPlaylist = fs::path(value());
        else if (option == "--picture")
            settings.picture = fs::path(value());
        else if (option == "--resume")
            settings.resume = true;
        else if (option == "--fail") {
            const auto named = tools::contentserver::faultNamed(value());
            if (!named)
                usage("--fail needs none, registration, digest, download or upload");
            options.fault = *named;
        } else if (option == "--close-at") {
            const auto seconds = tools::contentserver::parseClockTime(value());
            if (!seconds)
                usage("--close-at needs a time HH:MM");
            settings.closeAt = *seconds;
        } else
            usage("unknown option " + option);
    }
    if (!options.deployment)
        usage("--deployment DIR is required");
    if (settings.package.empty())
        usage("--package DIR is required");
    if (settings.userName.empty() || settings.userName.size() > 64)
        usage("--user needs a name of 1 to 64 characters");
    if (settings.resume && !options.work)
        usage("--resume needs the work folder (--work DIR) of the earlier run");
    return options;
}

// The run's time zone, work folder, uploads folder and staff password.
void prepareRun(Options& options)
{
    auto& settings = options.settings;
    setenv("TZ", settings.timezone.c_str(), 1);
    tzset();

    // Its folder for archives: the one given, or a new one in the temporary folder.
    if (!options.work) {
        std::string pattern = (fs::temp_directory_path() / "vitrane-contentserver-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            usage("no temporary folder");
        options.work = pattern;
    }
    settings.workFolder = *options.work;
    if (settings.uploads.empty())
        settings.uploads = *options.work / "uploads";
    settings.password = tools::contentserver::randomHex(8);
}

constexpr const char* organization = "Vitrane Content Server";

// A root of this run and the server's certificate for 127.0.0.1 and localhost.
tools::certificates::CertificateChain makeServerChain()
{
    tools::certificates::ChainRequest chainRequest;
    chainRequest.organization = organization;
    chainRequest.rootCommonName = "Vitrane Content Server Root " + tools::contentserver::randomHex(4);
    chainRequest.leafNames = {"IP:127.0.0.1", "DNS:localhost"};
    chainRequest.leafCommonName = "127.0.0.1";
    chainRequest.leafNotAfter = std::time(nullptr) + 7 * 86400;
    return tools::certificates::makeChain(chainRequest);
}

// The deployment folder filled: the root, the profile certificate, signed by the root, that a
// program trusting the root takes as installed, the corporate roots' stand-ins and the device's
// serial number. False when it cannot be written.
bool writeDeployment(const fs::path& deployment, const tools::certificates::CertificateChain& chain, bool resume)
{
    tools::certificates::CertificateRequest profile;
    profile.subject = {{"CN", "Vitrane - QA"}, {"O", organization}};
    profile.serialHex = "10";
    profile.notBefore = std::time(nullptr) - 86400;
    profile.notAfter = std::time(nullptr) + 7 * 86400;
    profile.signer = &chain.root;
    const auto profileCertificate = tools::certificates::makeCertificate(profile);
    const auto rootFile = deployment / "roots" / "vitrane-contentserver.pem";
    const auto profileFile = deployment / "profiles" / "Vitrane - QA.cer";
    bool written = writeFile(rootFile, chain.root.pem, fs::perms(0644))
        && writeFile(profileFile, std::string(profileCertificate.der.begin(), profileCertificate.der.end()),
            fs::perms(0644));
    // Stand-ins of this run for the retailer's two corporate roots, under the names the program's
    // check of installed corporate roots looks for: a test deployment installs them as a real one
    // installs the retailer's.
    for (const char* name : {"vastel_corporate_root_ca", "vastel_corporate_root_ca_2"}) {
        tools::certificates::CertificateRequest corporate;
        corporate.subject = {{"CN", std::string("Stand-in ") + name}, {"O", organization}};
        corporate.issuer = corporate.subject;
        corporate.certificateAuthority = true;
        corporate.notBefore = std::time(nullptr) - 86400;
        corporate.notAfter = std::time(nullptr) + 7 * 86400;
        const auto made = tools::certificates::makeCertificate(corporate);
        written = written && writeFile(deployment / "roots" / (std::string(name) + ".pem"), made.pem, fs::perms(0644));
    }
    // The serial number of the device this deployment makes, for a machine whose firmware gives
    // none the program can read (the server tells one device from another by its signature). A
    // resumed run keeps the device it made.
    const auto serialFile = deployment / "serial-number";
    std::error_code noSerial;
    if (!resume || fs::file_size(serialFile, noSerial) == 0 || noSerial)
        written = written
            && writeFile(serialFile, "VITRANE-ROAD-" + tools::contentserver::randomHex(4) + "\n", fs::perms(0644));
    return written;
}

// The server bound to 127.0.0.1 at the port asked for (0: any; a resumed server where the earlier
// run listened, as the devices keep the addresses it gave). The port, or 0 when it cannot listen.
int bindServer(httplib::SSLServer& server, const Options& options)
{
    int port = options.port;
    if (port == 0 && options.settings.resume)
        port = ContentService::resumedPort(*options.work).value_or(0);
    const int asked = port;
    if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "The server could not listen on 127.0.0.1%s.\n",
            asked ? (":" + std::to_string(asked) + " (is another program using the port?)").c_str() : "");
        return 0;
    }
    return port;
}

// The request as the content service reads it.
tools::contentserver::Request givenOf(const httplib::Request& request)
{
    tools::contentserver::Request given;
    given.method = request.method;
    given.path = request.path;
    for (const auto& [name, value] : request.params)
        given.parameters.emplace(name, value);
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::transform(
            lower.begin(), lower.end(), lower.begin(), [](unsigned char character) { return std::tolower(character); });
        given.headers[lower] = value;
    }
    given.body = request.body;
    for (const auto& [name, part] : request.files) {
        if (part.filename.empty())
            given.parameters.emplace(name, part.content);
        else
            given.files.push_back({name, part.content});
    }
    return given;
}

// The service's answer put into the server's response: its status, headers and body, or the file
// it names streamed (in ranges when asked).
void respond(const tools::contentserver::Response& answer, httplib::Response& response)
{
    // A file's status is the server's: 206 for a range, 200 for the whole.
    if (!answer.file)
        response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    if (answer.file) {
        std::error_code error;
        const auto size = fs::file_size(*answer.file, error);
        auto stream = std::make_shared<std::ifstream>(*answer.file, std::ios::binary);
        if (error || !*stream) {
            response.status = 404;
        } else {
            const auto dropAfter = answer.dropAfter;
            response.set_content_provider(static_cast<std::size_t>(size), answer.contentType,
                [stream, dropAfter](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // A server that vanishes: the connection ends in the middle of the file.
                    if (dropAfter && offset >= *dropAfter)
                        return false;
                    if (dropAfter)
                        length = std::min(length, *dropAfter - offset);
                    std::vector<char> buffer(std::min<std::size_t>(length, 1 << 20));
                    stream->clear();
                    stream->seekg(static_cast<std::streamoff>(offset));
                    stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                    const auto got = stream->gcount();
                    return got > 0 && sink.write(buffer.data(), static_cast<std::size_t>(got));
                });
        }
    } else if (!answer.body.empty() || !answer.contentType.empty()) {
        response.set_content(answer.body, answer.contentType);
    }
}

// Every request of any method answered by the service and logged.
void routeToService(httplib::SSLServer& server, ContentService& service)
{
    const auto handler = [&service](const httplib::Request& request, httplib::Response& response) {
        respond(service.answer(givenOf(request)), response);
        const int status = response.status == -1 ? (request.ranges.empty() ? 200 : 206) : response.status;
        say(printable(request.method) + " " + printable(request.path) + " " + std::to_string(status)
            + (request.ranges.empty() ? std::string() : " (a range)"));
    };
    const std::string anyPath = R"(/.*)";
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    server.Put(anyPath, handler);
    server.Delete(anyPath, handler);
    server.set_keep_alive_timeout(5);
    server.set_payload_max_length(256u << 20);
}

// What a person starting the server needs: its address, the sign-on, the folders.
void announce(const Options& options, const ContentService& service)
{
    const auto& settings = options.settings;
    say("Content server: " + settings.baseURL);
    say("Sign-on page: " + settings.baseURL + "/signon");
    say("User name: " + settings.userName);
    say("Password: " + settings.password);
    say("Deployment folder: " + options.deployment->string());
    if (settings.resume)
        say(service.resumed() ? "Resumed the state of " + options.work->string()
                              : "No earlier state in " + options.work->string() + ": starting anew");
    say("Serving package " + service.currentPackage().packageID
        + (service.resumed() ? std::string(" as before") : " from " + settings.package.string()));
    say("Uploads: " + settings.uploads.string());
    say("Ready");
}

} // namespace

int main(int argc, char** argv)
{
    Options options = readOptions(argc, argv);
    prepareRun(options);
    auto& settings = options.settings;
    const auto chain = makeServerChain();
    if (!writeDeployment(*options.deployment, chain, settings.resume)) {
        std::fprintf(stderr, "The deployment folder %s cannot be written.\n", options.deployment->c_str());
        return 1;
    }

    httplib::SSLServer server([&](SSL_CTX& context) { return tools::certificates::useServerChain(context, chain); });
    if (!server.is_valid()) {
        std::fprintf(stderr, "The server could not be set up.\n");
        return 1;
    }
    const int port = bindServer(server, options);
    if (port == 0)
        return 1;
    settings.baseURL = "https://127.0.0.1:" + std::to_string(port);
    ContentService service(settings);
    if (auto failed = service.start()) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        return 1;
    }
    if (options.update)
        service.publishAfterFirstRegistration(*options.update);
    service.setFault(options.fault);
    routeToService(server, service);

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::thread listener([&] { server.listen_after_bind(); });
    announce(options, service);

    // Commands from standard input; its end leaves the server running until a signal.
    std::thread commands([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const auto said = service.command(line);
            if (!said.empty())
                say(said);
        }
    });
    commands.detach();
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    listener.join();
    say("Stopped");
    std::_Exit(0);
}
