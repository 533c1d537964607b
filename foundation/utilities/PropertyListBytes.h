#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace foundation {

// Checks on property-list bytes around libplist 2.2, shared by every reader and writer of lists.

// Whether the bytes are a binary property list ("bplist") one of whose string objects (a key or a
// text at any depth, ASCII or UTF-16) holds a NUL, or whose trailer, offset table or string
// objects do not lie within the bytes. libplist ends such a string at the NUL without a word (a
// key "a\0b" reads as "a"), so the readers refuse the list first, as they refuse an XML list
// with a NUL. Other bytes give false: they are libplist's to judge.
bool binaryPropertyListHoldsNul(std::span<const std::uint8_t> bytes);

// The XML list without the document type declaration libplist writes before its root: that line
// names an outside vendor and its address, and no reader needs it.
std::string withoutDocumentType(std::string xml);

} // namespace foundation
