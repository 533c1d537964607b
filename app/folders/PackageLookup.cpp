#include "app/folders/PackageLookup.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "app/folders/ArchiveExtraction.h"
#include "foundation/network/URL.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::app {

namespace fs = std::filesystem;

namespace {

std::string canonicalName(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return name;
    auto normalized = normalizer->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status))
        return name;
    std::string text;
    normalized.toUTF8String(text);
    return text;
}

std::optional<std::vector<fs::path>> packageEntries(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return std::nullopt;
    std::vector<fs::path> found;
    for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
        if (it->path().extension() == packageExtension)
            found.push_back(it->path());
    }
    if (error)
        return std::nullopt;
    return found;
}

// At least one byte of a regular file; a folder, a missing file or a read error does not count.
bool hasUsableManifest(const fs::path& package)
{
    const auto manifest = package / "manifest.json";
    // Not blocking on a FIFO planted under the name.
    auto file = platform::FileDescriptor::open(manifest.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!file)
        return false;
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    char byte = 0;
    std::size_t count = 0;
    return file.readAt(0, &byte, 1, count) == 0 && count == 1;
}

// The file an address names, only for a local "file:" address.
std::optional<fs::path> localFile(const std::string& text)
{
    auto url = foundation::network::URL::fromString(text);
    if (!url)
        return std::nullopt;
    GError* error = nullptr;
    gchar* hostname = nullptr;
    gchar* file = g_filename_from_uri(url->absoluteString().c_str(), &hostname, &error);
    g_clear_error(&error);
    std::optional<fs::path> result;
    const bool local = !hostname || std::string_view(hostname) == "localhost";
    if (file && local)
        result = fs::path(file);
    g_free(hostname);
    g_free(file);
    return result;
}

} // namespace

std::optional<std::vector<fs::path>> sortedPackageCandidates(const fs::path& folder)
{
    auto entries = packageEntries(folder);
    if (!entries)
        return std::nullopt;
    std::vector<std::pair<std::string, fs::path>> keyed;
    keyed.reserve(entries->size());
    for (auto& entry : *entries)
        keyed.emplace_back(canonicalName(entry.filename().string()), std::move(entry));
    // UTF-8 byte order is code point order; the raw name breaks ties between equivalent names.
    std::sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        if (left.first != right.first)
            return left.first < right.first;
        return left.second.filename().string() < right.second.filename().string();
    });
    std::vector<fs::path> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, path] : keyed)
        sorted.push_back(std::move(path));
    return sorted;
}

std::optional<fs::path> installedPackageIn(const fs::path& folder)
{
    auto candidates = sortedPackageCandidates(folder);
    if (!candidates)
        return std::nullopt;
    return firstPackageWithManifest(*candidates);
}

std::optional<fs::path> firstPackageWithManifest(const std::vector<fs::path>& packages)
{
    for (const auto& package : packages) {
        if (hasUsableManifest(package))
            return package;
    }
    return std::nullopt;
}

std::optional<fs::path> unzippedTestPackage(const std::string& address, const fs::path& destination)
{
    auto archive = localFile(address);
    if (!archive)
        return std::nullopt;
    if (extractArchive(*archive, destination))
        return std::nullopt;
    auto entries = packageEntries(destination);
    if (!entries || entries->empty())
        return std::nullopt;
    return entries->front();
}

} // namespace vitrane::app
