#include "foundation/crypto/CryptoLibrary.h"

#include <openssl/crypto.h>

namespace foundation {

void keepCryptoLibraryUntilExit()
{
#if !VITRANE_LAZY_CRYPTO
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
#endif
    // Otherwise OpenSSL is loaded on its first use, and told so as it loads (cmake/Dependencies.cmake):
    // a start that needs no OpenSSL before its first frame does not load it here.
}

} // namespace foundation
