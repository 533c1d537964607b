#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace appfolderstests {

// A home folder of the test process: HOME and the XDG folders point into one temporary folder,
// set before anything reads them (GLib keeps what it read for the life of the process), and
// emptied for every case.
class TestHome {
public:
    static const TestHome& shared()
    {
        static const TestHome home;
        return home;
    }

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path documents() const { return home_ / "Documents"; }
    std::filesystem::path caches() const { return home_ / ".cache"; }
    std::filesystem::path data() const { return home_ / ".local" / "share"; }
    std::filesystem::path config() const { return home_ / ".config"; }

    // Everything the last case left goes.
    void clear() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(home_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    TestHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "app-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            home_ = pattern;
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", caches().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    }
    ~TestHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::filesystem::path home_;
};

} // namespace appfolderstests
