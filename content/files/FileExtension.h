#pragma once

#include <filesystem>
#include <string_view>

namespace vitrane::core {

// The file-name extensions of the content model's folders and files, without the dot. They are
// compared exactly: "X.QVPKG" is no package.
struct FileExtension {
    FileExtension() = delete;

    static constexpr std::string_view qvpkg = "qvpkg"; // a package folder
    static constexpr std::string_view qvpg = "qvpg"; // a page folder, named by the page's UUID
    static constexpr std::string_view qvcmp = "qvcmp"; // a component folder, named by its UUID
    static constexpr std::string_view qvpreview = "qvpreview"; // on-device preview settings
    static constexpr std::string_view rtps = "rtps"; // runtime preview settings beside a package
    static constexpr std::string_view spage = "spage"; // selected-page settings beside a package
    static constexpr std::string_view qvbpreview = "qvbpreview"; // builder files; unused here
    static constexpr std::string_view qvb = "qvb"; // builder files; unused here
    static constexpr std::string_view zip = "zip";
    static constexpr std::string_view txt = "txt";
    static constexpr std::string_view json = "json";

    // True when the path's extension is exactly the given one.
    static bool matches(const std::filesystem::path& path, std::string_view extension);
    // The name with the extension appended ("X" -> "X.qvpkg").
    static std::filesystem::path appending(std::filesystem::path path, std::string_view extension);
    // The same path with its extension replaced ("a/X.qvpkg" -> "a/X.rtps").
    static std::filesystem::path replacing(std::filesystem::path path, std::string_view extension);
};

} // namespace vitrane::core
