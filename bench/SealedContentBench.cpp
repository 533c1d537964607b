// Opening a downloaded package's sealed content file: 64 MiB of content sealed under the key,
// kept as the file holds it (upper-case hexadecimal of the box, 128 MiB of text), read into bytes
// and opened with the checked open. The peer is the bare ChaCha20-Poly1305 open of OpenSSL's EVP
// interface on the same box bytes, into a buffer of its own. Goal: within 2 times the peer.
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <openssl/evp.h>

#include "bench/PeerRatio.h"
#include "content/builder/BuilderSealing.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"

namespace {

using namespace vitrane::core;

constexpr std::size_t contentSize = std::size_t{64} << 20;
// 32 bytes 0x00 ... 0x1F.
constexpr const char* keyText = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

const EncryptionKey& key()
{
    static const EncryptionKey made = EncryptionKey::make(keyText).value();
    return made;
}

// Content like an archive's: bytes without a pattern.
const std::string& content()
{
    static const std::string bytes = [] {
        std::string made(contentSize, '\0');
        std::mt19937_64 random(75);
        for (std::size_t i = 0; i + 8 <= made.size(); i += 8) {
            const auto word = random();
            std::memcpy(made.data() + i, &word, 8);
        }
        return made;
    }();
    return bytes;
}

const foundation::Data& box()
{
    static const foundation::Data sealed = sealBox(key(), content()).value();
    return sealed;
}

const std::string& sealedFile()
{
    static const std::string text = hexString(box());
    return text;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(contentSize));
}

void BM_SealedContentOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto opened = key().openChecked(hexBytes(sealedFile()));
        if (opened.isFailure() || opened.value().size() != contentSize)
            state.SkipWithError("the content did not open");
        benchmark::DoNotOptimize(opened);
    }
    setBytes(state);
}
BENCHMARK(BM_SealedContentOpen)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_BareCipherOpen(benchmark::State& state)
{
    const auto& sealed = box();
    const std::uint8_t* nonce = sealed.data();
    const std::uint8_t* ciphertext = sealed.data() + 12;
    const auto length = static_cast<int>(sealed.size() - 28);
    auto* tag = const_cast<std::uint8_t*>(sealed.data() + sealed.size() - 16);
    std::uint8_t rawKey[32];
    for (int i = 0; i < 32; ++i)
        rawKey[i] = static_cast<std::uint8_t>(i);
    for (auto _ : state) {
        foundation::Data plaintext(static_cast<std::size_t>(length));
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        int written = 0;
        std::uint8_t tail[16];
        const bool opened = EVP_DecryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, rawKey, nonce) == 1
            && EVP_DecryptUpdate(context.get(), plaintext.data(), &written, ciphertext, length) == 1
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, 16, tag) == 1
            && EVP_DecryptFinal_ex(context.get(), tail, &written) == 1;
        if (!opened)
            state.SkipWithError("the cipher did not open");
        benchmark::DoNotOptimize(plaintext);
    }
    setBytes(state);
}
BENCHMARK(BM_BareCipherOpen)->Unit(benchmark::kMillisecond)->MinTime(1);

// The two steps apart, to see where the time goes.
void BM_SealedContentHexOnly(benchmark::State& state)
{
    for (auto _ : state) {
        auto bytes = hexBytes(sealedFile());
        benchmark::DoNotOptimize(bytes);
    }
    setBytes(state);
}
BENCHMARK(BM_SealedContentHexOnly)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv)
{
    std::printf("sealed content file: %zu bytes of text for %zu bytes of content\n", sealedFile().size(), contentSize);
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_SealedContentOpen", "BM_BareCipherOpen");
    reporter.compare("BM_SealedContentHexOnly", "BM_BareCipherOpen");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
