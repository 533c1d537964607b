// A deployment's "serial-number" file (the input): a serial number is taken only as 1 to 64
// letters, digits, ".", "_" or "-", and what is taken reads back to itself.
#include "app/server/DeviceFacts.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto serial = vitrane::app::serialNumberOfText(fuzz::text(data, size));
    if (!serial)
        return 0;
    fuzz::check(!serial->empty() && serial->size() <= 64, "a serial number has 1 to 64 characters");
    fuzz::check(serial->find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._-")
            == std::string::npos,
        "a serial number holds only letters, digits, \".\", \"_\" and \"-\"");
    fuzz::check(vitrane::app::serialNumberOfText(*serial) == serial, "the serial number reads back equal");
    return 0;
}
