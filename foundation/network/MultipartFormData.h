#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace foundation::network {

// The content of one part of a multipart upload: a file read when the body is built, or bytes.
class FormDataType {
public:
    static FormDataType file(std::filesystem::path path) { return FormDataType(std::move(path)); }
    static FormDataType data(std::vector<std::uint8_t> bytes) { return FormDataType(std::move(bytes)); }

    const std::filesystem::path* filePath() const { return std::get_if<std::filesystem::path>(&content_); }
    const std::vector<std::uint8_t>* bytes() const { return std::get_if<std::vector<std::uint8_t>>(&content_); }

    bool operator==(const FormDataType&) const = default;

private:
    explicit FormDataType(std::variant<std::filesystem::path, std::vector<std::uint8_t>> content)
        : content_(std::move(content))
    {
    }

    std::variant<std::filesystem::path, std::vector<std::uint8_t>> content_;
};

// One part of a multipart upload: its content, form field name, announced file name and
// optional MIME type (for a file without one, the type its extension names).
struct MultipartFormData {
    FormDataType formDataType;
    std::string fieldName;
    std::string name;
    std::optional<std::string> mimeType;

    bool operator==(const MultipartFormData&) const = default;
};

} // namespace foundation::network
