#include "foundation/crypto/CryptoLibrary.h"

#include <openssl/crypto.h>

namespace foundation {

bool keepCryptoLibraryUntilExit()
{
    return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

} // namespace foundation
