#include "foundation/crypto/ChaChaPoly.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace foundation::chachapoly {

namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// The cipher takes lengths as int: longer inputs go through in pieces.
constexpr std::size_t pieceSize = std::size_t{1} << 30;

template <typename Update>
bool updateInPieces(EVP_CIPHER_CTX* context, Update update, const std::uint8_t* in, std::size_t size, std::uint8_t* out)
{
    for (std::size_t done = 0; done < size;) {
        const auto piece = std::min(pieceSize, size - done);
        int written = 0;
        if (update(context, out ? out + done : nullptr, &written, in + done, static_cast<int>(piece)) != 1)
            return false;
        done += piece;
    }
    return true;
}

} // namespace

bool seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> associatedData, std::span<std::uint8_t> box)
{
    if (key.size() != keySize || nonce.size() != nonceSize || box.size() != plaintext.size() + boxOverhead)
        return false;
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) != 1)
        return false;
    std::copy(nonce.begin(), nonce.end(), box.begin());
    std::uint8_t* ciphertext = box.data() + nonceSize;
    // The stream cipher writes nothing at the end; the buffer only gives the call somewhere to point.
    std::uint8_t tail[16];
    int written = 0;
    if (!updateInPieces(context.get(), EVP_EncryptUpdate, associatedData.data(), associatedData.size(), nullptr)
        || !updateInPieces(context.get(), EVP_EncryptUpdate, plaintext.data(), plaintext.size(), ciphertext)
        || EVP_EncryptFinal_ex(context.get(), tail, &written) != 1
        || EVP_CIPHER_CTX_ctrl(
               context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tagSize), ciphertext + plaintext.size())
            != 1)
        return false;
    return true;
}

bool open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> box,
    std::span<const std::uint8_t> associatedData, std::span<std::uint8_t> plaintext)
{
    if (key.size() != keySize || box.size() < boxOverhead || plaintext.size() != box.size() - boxOverhead)
        return false;
    const std::uint8_t* ciphertext = box.data() + nonceSize;
    const std::uint8_t* tag = box.data() + box.size() - tagSize;
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, key.data(), box.data()) != 1)
        return false;
    std::uint8_t tail[16];
    int written = 0;
    const bool opened
        = updateInPieces(context.get(), EVP_DecryptUpdate, associatedData.data(), associatedData.size(), nullptr)
        && updateInPieces(context.get(), EVP_DecryptUpdate, ciphertext, plaintext.size(), plaintext.data())
        && EVP_CIPHER_CTX_ctrl(
               context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tagSize), const_cast<std::uint8_t*>(tag))
            == 1
        && EVP_DecryptFinal_ex(context.get(), tail, &written) == 1;
    if (!opened && !plaintext.empty())
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
    return opened;
}

} // namespace foundation::chachapoly
