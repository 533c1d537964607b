#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // A helper process that is still shutting down may remove its own files at
    // the same time: tolerate that and try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (!error) {
            return;
        }
    }
}

} // namespace testsupport
