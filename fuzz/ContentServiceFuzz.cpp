// The content server program's answers to what a client sends (the lines of the input): the
// method, the path, the parameters ("name=value" up to an empty line), the headers ("name: value"
// up to an empty line) and the body. Whatever comes, the answer is an HTTP status, a redirect goes
// to the program's callback alone, and a file answer is one of the server's own.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "tools/contentserver/ContentService.h"

namespace {

namespace fs = std::filesystem;
using tools::contentserver::ContentService;

ContentService& service()
{
    static const auto made = [] {
        const auto folder = fs::temp_directory_path() / ("content-service-fuzz-" + std::to_string(getpid()));
        fs::create_directories(folder / "Package.qvpkg");
        std::FILE* manifest = std::fopen((folder / "Package.qvpkg" / "manifest.json").c_str(), "w");
        std::fputs("{}", manifest);
        std::fclose(manifest);
        ContentService::Settings settings;
        settings.password = "right";
        settings.package = folder / "Package.qvpkg";
        settings.workFolder = folder / "work";
        settings.uploads = folder / "uploads";
        settings.baseURL = "https://127.0.0.1:1";
        settings.now = [] { return std::time_t{1'800'000'000}; };
        auto service = std::make_unique<ContentService>(settings);
        fuzz::check(!service->start().has_value(), "the package is published");
        return service;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    tools::contentserver::Request request;
    request.method = std::string(input.line());
    request.path = std::string(input.line());
    for (auto line = input.line(); !line.empty(); line = input.line()) {
        const auto equals = line.find('=');
        request.parameters.emplace(std::string(line.substr(0, equals)),
            equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1)));
    }
    for (auto line = input.line(); !line.empty(); line = input.line()) {
        const auto colon = line.find(": ");
        if (colon != std::string_view::npos)
            request.headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
    }
    request.body = std::string(input.rest());
    if (!request.body.empty() && request.body.front() == '@')
        request.files.push_back({"file", request.body.substr(1)});

    const auto answer = service().answer(request);
    fuzz::check(answer.status >= 200 && answer.status < 600, "an HTTP status");
    if (answer.status == 303) {
        const auto& location = answer.headers.at("Location");
        fuzz::check(location.starts_with(std::string(tools::contentserver::signOnCallback) + "?ticket="),
            "a redirect goes to the program's callback");
    }
    fuzz::check(!answer.headers.contains("Location") || answer.status == 303, "only a sign-on redirects");
    if (answer.file)
        fuzz::check(answer.file->string().find("content-service-fuzz-") != std::string::npos,
            "a file answer is one of the server's own");
    return 0;
}
