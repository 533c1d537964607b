#include "app/server/ServerTrust.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <fstream>
#include <memory>
#include <sstream>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "app/configuration/Configuration.h"
#include "foundation/logging/Log.h"

namespace vitrane::app {

using foundation::logging::Log;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t largestRootsFile = 1 << 20;

std::optional<std::string> fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string certificatesOfPEM(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new(BIO_s_mem()), &BIO_free);
    if (!input || !output)
        return {};
    // Certificates one after another: the reader skips what lies between them and stops at the
    // end of the text, or at a block it cannot read.
    while (X509* certificate = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
        PEM_write_bio_X509(output.get(), certificate);
        X509_free(certificate);
    }
    ERR_clear_error();
    char* written = nullptr;
    const long size = BIO_get_mem_data(output.get(), &written);
    return size > 0 ? std::string(written, static_cast<std::size_t>(size)) : std::string();
}

std::string deploymentRootsPEM(const fs::path& rootsFolder)
{
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(rootsFolder, error), end; !error && it != end; it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (!error && fs::is_regular_file(status) && it->path().extension() == ".pem")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::string roots;
    for (const auto& file : files) {
        const auto size = fs::file_size(file, error);
        if (error || size > largestRootsFile) {
            Log::warning("The deployment root " + file.string() + " is skipped: it is too large or unreadable");
            continue;
        }
        const auto text = fileText(file);
        const auto certificates = text ? certificatesOfPEM(*text) : std::string();
        if (certificates.empty()) {
            Log::warning("The deployment root " + file.string() + " holds no certificate");
            continue;
        }
        roots += certificates;
    }
    return roots;
}

std::optional<fs::path> systemRootsFile(const std::vector<fs::path>& candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && std::ifstream(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::string serverTrustedRootsPEM(
    EnvironmentType environment, const fs::path& rootsFolder, const std::optional<fs::path>& systemRoots)
{
    if (environment == EnvironmentType::production)
        return {};
    const auto deployment = deploymentRootsPEM(rootsFolder);
    if (deployment.empty())
        return {};
    std::string roots;
    if (const auto system = systemRoots ? fileText(*systemRoots) : std::nullopt) {
        roots = *system;
        if (!roots.empty() && roots.back() != '\n')
            roots += '\n';
    } else {
        Log::warning("The system's roots cannot be read: only the deployment's roots are trusted");
    }
    return roots + deployment;
}

} // namespace vitrane::app
