// A deployment's roots file (the input): only certificates are kept, and what is kept reads back
// to itself.
#include "app/server/ServerTrust.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto kept = vitrane::app::certificatesOfPEM(fuzz::text(data, size));
    if (kept.empty())
        return 0;
    fuzz::check(kept.starts_with("-----BEGIN CERTIFICATE-----\n"), "a certificate comes first");
    fuzz::check(kept.ends_with("-----END CERTIFICATE-----\n"), "a certificate comes last");
    fuzz::check(vitrane::app::certificatesOfPEM(kept) == kept, "the kept certificates read back equal");
    return 0;
}
