#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "content/model/ContentDataDictionary.h"
#include "foundation/core/AnyError.h"

namespace vitrane::core {

class ActivityProgress;
struct Country;
class Package;
class PackageContentData;

// The builder's editing of a package's bound content: every locale encoded ahead of a save, the
// local data taken off again, and whether a country's content is all there. The player reads the
// content a package carries and adds its local data.

// Encodes every locale not encoded yet (the locales the first lookup left are read first), counted
// in a child "Encoding Content" of the progress (removed at the end, also after a failure). Waits
// for the progress tree.
std::optional<foundation::AnyError> encodeContentData(
    PackageContentData& content, const std::shared_ptr<ActivityProgress>& progress);
std::optional<foundation::AnyError> encodeContentData(
    Package& package, const std::shared_ptr<ActivityProgress>& progress);

// Keeps the list; its first dictionary is removed from every locale's content (the locales the
// first lookup left are read first).
void removeLocallySourcedData(PackageContentData& content, std::vector<ContentDataDictionary> dictionaries);
void removeLocallySourcedData(Package& package, std::vector<ContentDataDictionary> dictionaries);

// Whether every locale of the country is loaded (unread ones read first): false without a locale
// list, true for an empty one.
bool hasContentData(PackageContentData& content, const Country& country);

} // namespace vitrane::core
