// Root directories of web nodes, as package content names them: the whole input is the text.
// Resolved against a small package beside a secret, with links leading out of it, the folder a
// web view would serve is either refused or an existing folder inside the package, links
// resolved; the package folder's own address reads back as the folder.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "webbridge/session/BaseResourcePath.h"

namespace {

namespace fs = std::filesystem;

// Made once for the run and removed at its end; no input changes it.
class PackageFolder {
public:
    PackageFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "webcontentfolder-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        const auto package = root_ / "packages" / "Pkg %41 #1 ?x.qvpkg";
        fs::create_directories(package / "Websites" / "site" / "dist");
        fs::create_directories(package / "Websites" / "%2e%2e");
        std::ofstream(root_ / "packages" / ".shared-secret.txt") << "\"the secret\"";
        std::ofstream(package / "Websites" / "site" / "index.html") << "<p>page</p>";
        fs::create_directory_symlink(root_ / "packages", package / "Websites" / "up");
        fs::create_directory_symlink(package / "Websites" / "site", package / "Websites" / "alias");
        package_ = fs::canonical(package);
        address_ = vitrane::webbridge::baseResourcePath(package_);
    }
    ~PackageFolder()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& package() const { return package_; }
    const std::string& address() const { return address_; }

private:
    fs::path root_;
    fs::path package_;
    std::string address_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const PackageFolder folder;
    fuzz::check(vitrane::webbridge::resourceFolder(folder.address()) == folder.package(),
        "the package folder's address reads back as the folder");
    const std::string root(reinterpret_cast<const char*>(data), size);
    const auto resolved = vitrane::webbridge::WebContentFolder::resolve(folder.address(), root);
    const auto* web = resolved.folder();
    if (!web) {
        fuzz::check(
            std::holds_alternative<vitrane::webbridge::WebContentFolder::InvalidRootDirectory>(resolved.outcome),
            "a root directory is refused as such, the package folder being fine");
        return 0;
    }
    std::error_code error;
    fuzz::check(fs::is_directory(*web, error), "the web folder is a folder");
    fuzz::check(fs::canonical(*web, error) == *web && !error, "the web folder has its links resolved");
    const auto [end, _] = std::mismatch(folder.package().begin(), folder.package().end(), web->begin(), web->end());
    fuzz::check(end == folder.package().end(), "the web folder lies inside the package");
    return 0;
}
