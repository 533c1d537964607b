#pragma once

namespace vendrel::autostore {

// Registers the symbols the store finder's views draw ("storefront",
// "arrow.up.arrow.down"; "location.fill" comes with the runtime's catalogue)
// with the image loader, after the runtime's own catalogue. Main thread;
// installing again changes nothing.
void installStoreFinderSymbols();

} // namespace vendrel::autostore
