#include "app/support/FileDigest.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

namespace vitrane::app {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::optional<std::string> md5HexDigest(const std::filesystem::path& fileURL)
{
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(fileURL.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return std::nullopt;
    std::array<unsigned char, 4096> buffer{};
    while (true) {
        const auto count = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), count) != 1)
            return std::nullopt;
        if (count < buffer.size()) {
            if (std::ferror(file.get()))
                return std::nullopt;
            break;
        }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
        return std::nullopt;
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0f]);
    }
    return text;
}

} // namespace vitrane::app
