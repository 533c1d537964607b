// Requests a page makes under the bridge's scheme: the first line is the path, the rest the
// "Range" value. Served from a small web folder beside a secret, an answer never names a file
// outside the folder, never asks for bytes past the end of its file, and its range headers name
// exactly the bytes it sends.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/support/FileDescriptor.h"
#include "webbridge/serving/ConcreteWebServingService.h"

namespace {

using namespace vitrane::webbridge;

// Made once for the run and removed at its end; no input changes it.
class WebFolder {
public:
    WebFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "schemerequest-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        const auto web = root_ / "web";
        std::filesystem::create_directories(web / "dist");
        std::ofstream(root_ / "secret.txt") << "the secret";
        std::ofstream(web / "index.html") << "<p>page</p>";
        std::ofstream(web / "ten.bin") << "0123456789";
        std::ofstream(web / "dist" / "a b.js") << "let a = 1;";
        std::ofstream(web / "empty.css");
        std::filesystem::create_symlink(root_ / "secret.txt", web / "out.txt");
        std::filesystem::create_directory_symlink(root_, web / "up");
        web_ = std::filesystem::canonical(web);
    }
    ~WebFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& web() const { return web_; }

private:
    std::filesystem::path root_;
    std::filesystem::path web_;
};

std::string headerOf(const platform::web::SchemeResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const WebFolder folder;
    fuzz::Input input(data, size);
    const std::string path(input.line());
    const std::string range(input.rest());
    platform::web::SchemeRequest request{"SignKit:" + path, path, "GET", {{"range", range}}};

    const auto parsed = ConcreteWebServingService::byteRange(request);
    if (parsed)
        fuzz::check(range.ends_with("=" + parsed->text), "a range's text is what follows the last =");

    const ConcreteWebServingService service(folder.web());
    const auto served = service.serve(request);
    if (served.isFailure())
        return 0;
    const auto& response = served.value();
    const auto& file = response.file;
    const auto [end, _] = std::mismatch(folder.web().begin(), folder.web().end(), file.begin(), file.end());
    fuzz::check(end == folder.web().end(), "only files inside the web folder are served");

    auto descriptor = platform::FileDescriptor::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info { };
    fuzz::check(descriptor && ::fstat(descriptor.get(), &info) == 0 && S_ISREG(info.st_mode), "a file is served");
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (response.status == 200) {
        fuzz::check(response.fileOffset == 0 && !response.fileLength && response.headers.empty(),
            "a whole file comes with its type only");
        return 0;
    }
    fuzz::check(response.status == 206 && parsed.has_value(), "only a range is answered in part");
    fuzz::check(response.fileLength && *response.fileLength > 0, "a part holds bytes");
    const std::uint64_t first = response.fileOffset;
    const std::uint64_t count = *response.fileLength;
    fuzz::check(first == parsed->first && first < fileSize && count <= fileSize - first,
        "a part starts where asked and ends at the end of the file at the latest");
    fuzz::check(headerOf(response, "Content-Range")
            == "bytes " + std::to_string(first) + "-" + std::to_string(first + count - 1) + "/"
                + std::to_string(fileSize),
        "Content-Range names the bytes sent");
    fuzz::check(headerOf(response, "Content-Length") == std::to_string(count), "Content-Length counts them");
    fuzz::check(headerOf(response, "Accept-Ranges") == "bytes", "ranges are accepted");
    std::string body(static_cast<std::size_t>(count), '\0');
    std::size_t read = 0;
    fuzz::check(descriptor.readAt(first, body.data(), body.size(), read) == 0 && read == count,
        "every byte of the part can be read");
    return 0;
}
