// An application's Info.manifest read from arbitrary bytes (XML or binary
// property list): a dictionary read writes in both forms and each reads back equal.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "storefinder/systempermissions/InfoManifest.h"

namespace {

void checkReadsBack(
    const vendrel::systempermissions::InfoDictionary& dictionary, vendrel::systempermissions::PropertyListForm form)
{
    auto written = vendrel::systempermissions::writeInfoManifest(dictionary, form);
    auto again = vendrel::systempermissions::parseInfoManifest(
        reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
    auto* read = std::get_if<std::optional<vendrel::systempermissions::InfoDictionary>>(&again);
    if (!read || !*read || **read != dictionary) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = vendrel::systempermissions::parseInfoManifest(data, size);
    auto* dictionary = std::get_if<std::optional<vendrel::systempermissions::InfoDictionary>>(&parsed);
    if (dictionary && *dictionary) {
        checkReadsBack(**dictionary, vendrel::systempermissions::PropertyListForm::xml);
        checkReadsBack(**dictionary, vendrel::systempermissions::PropertyListForm::binary);
    }
    return 0;
}
