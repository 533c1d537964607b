#pragma once

#include <filesystem>
#include <string>

#include "foundation/logging/FileAppender.h"

namespace logwriter {

// The appender of the writer process and of the tests that open its files
// again: one JSON array per file, a few files of two or three entries, so
// that files are begun and deleted all the time.
inline foundation::logging::FileAppender::Settings settings(const std::filesystem::path& folder)
{
    foundation::logging::FileAppender::Settings settings;
    settings.directory = folder;
    settings.fileName = "Writer.json";
    settings.filePrefix = "[";
    settings.entryDelimiter = ",";
    settings.fileSuffix = "]";
    settings.maxFileSize = 100;
    settings.maxFileCount = 3;
    return settings;
}

// {"n":<n>,"text":"..."}, the text `length` characters long.
inline std::string entry(int n, std::size_t length = 24)
{
    return R"({"n":)" + std::to_string(n) + R"(,"text":")" + std::string(length, 'x') + R"("})";
}

} // namespace logwriter
