#include "foundation/crypto/CryptoLibrary.h"

#include <openssl/crypto.h>

namespace foundation {

void keepCryptoLibraryUntilExit()
{
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace foundation
