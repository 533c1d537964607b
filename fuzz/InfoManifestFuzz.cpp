// An application's Info.manifest read from arbitrary bytes (XML or binary
// property list): a dictionary read writes in both forms, with no document type,
// and each reads back equal; a binary list holding a NUL in a text is refused.
#include <cstdlib>
#include <span>
#include <string>

#include "foundation/utilities/PropertyListBytes.h"
#include "fuzz/FuzzSupport.h"
#include "storefinder/systempermissions/InfoManifest.h"

namespace {

void checkReadsBack(
    const vendrel::systempermissions::InfoDictionary& dictionary, vendrel::systempermissions::PropertyListForm form)
{
    auto written = vendrel::systempermissions::writeInfoManifest(dictionary, form);
    // A binary list keeps a text as it is, "<!DOCTYPE" too; an XML list escapes it.
    if (form == vendrel::systempermissions::PropertyListForm::xml)
        fuzz::check(written.find("<!DOCTYPE") == std::string::npos, "a written XML manifest names no document type");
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
    if (foundation::binaryPropertyListHoldsNul(std::span(data, size))) {
        fuzz::check(std::holds_alternative<vendrel::systempermissions::InfoManifestError>(parsed),
            "a binary manifest with a NUL in a text is refused");
    }
    auto* dictionary = std::get_if<std::optional<vendrel::systempermissions::InfoDictionary>>(&parsed);
    if (dictionary && *dictionary) {
        checkReadsBack(**dictionary, vendrel::systempermissions::PropertyListForm::xml);
        checkReadsBack(**dictionary, vendrel::systempermissions::PropertyListForm::binary);
    }
    return 0;
}
