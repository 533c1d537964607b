#include "storefinder/systempermissions/InfoManifest.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "foundation/utilities/PropertyListBytes.h"
#include "platform/support/UTF8.h"

namespace vendrel::systempermissions {
namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

InfoManifestError notAPropertyList()
{
    return {"PropertyListError.corrupt", "The data couldn’t be read because it isn’t in the correct format."};
}

} // namespace

std::variant<std::optional<InfoDictionary>, InfoManifestError> parseInfoManifest(
    const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        return notAPropertyList();
    }
    // libplist would cut a binary manifest's text at a NUL without a word.
    if (foundation::binaryPropertyListHoldsNul(std::span(data, size))) {
        return notAPropertyList();
    }
    plist_t raw = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size), &raw);
    PlistPtr root(raw);
    if (!root) {
        return notAPropertyList();
    }
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        return std::optional<InfoDictionary>();
    }
    InfoDictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iterator, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        // A binary list's "ASCII" key may hold any byte; one that is no UTF-8 is no text (libplist
        // would write it back cut short).
        if (!key || !platform::isValidUTF8(key)) {
            std::free(key);
            std::free(iterator);
            return std::optional<InfoDictionary>();
        }
        std::optional<std::string> text;
        if (plist_get_node_type(value) == PLIST_STRING) {
            // Read by its length: the library's copying reader stops the process on a NUL byte,
            // which an XML manifest can hold. Such a manifest is refused, as is a text that is no
            // UTF-8.
            std::uint64_t length = 0;
            if (const char* string = plist_get_string_ptr(value, &length)) {
                text = std::string(string, length);
                if (text->find('\0') != std::string::npos || !platform::isValidUTF8(*text)) {
                    std::free(key);
                    std::free(iterator);
                    return std::optional<InfoDictionary>();
                }
            }
        }
        dictionary.entries.emplace(key, std::move(text));
        std::free(key);
    }
    std::free(iterator);
    return std::optional<InfoDictionary>(std::move(dictionary));
}

std::string writeInfoManifest(const InfoDictionary& dictionary, PropertyListForm form)
{
    PlistPtr root(plist_new_dict());
    for (const auto& [key, value] : dictionary.entries) {
        plist_dict_set_item(root.get(), key.c_str(), value ? plist_new_string(value->c_str()) : plist_new_dict());
    }
    char* data = nullptr;
    std::uint32_t length = 0;
    if (form == PropertyListForm::xml) {
        plist_to_xml(root.get(), &data, &length);
    } else {
        plist_to_bin(root.get(), &data, &length);
    }
    std::string bytes(data ? data : "", data ? length : 0);
    std::free(data);
    return form == PropertyListForm::xml ? foundation::withoutDocumentType(std::move(bytes)) : bytes;
}

} // namespace vendrel::systempermissions
