#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/package/OnDevicePreviewSettings.h"

namespace vitrane::app::essentials {

// One on-device preview file as an entry of a list: the file, the preview request read from it,
// and the entries already in the list beside it, from which it takes a title no entry of the
// same store bears yet.
//
// A value whose parts are shared and never changed: copying an item, or a list of items that
// themselves hold lists, copies pointers, so a list built entry by entry stays quadratic in size
// rather than doubling with every entry.
class DevicePreviewItem {
public:
    using Settings = core::OnDevicePreviewSettings;

    DevicePreviewItem(std::filesystem::path fileURL, std::vector<DevicePreviewItem> existingItems,
        std::optional<Settings> settings = std::nullopt);

    const std::filesystem::path& fileURL() const;
    const std::vector<DevicePreviewItem>& existingItems() const;
    const std::optional<Settings>& settings() const;
    void setSettings(std::optional<Settings> settings);

    // The package name, numbered " (1)", " (2)", ... while an existing entry of the same store
    // bears it; the file name when there is no package name.
    std::string title() const;
    // "<country code> - <store display name>", when the store has a display name.
    std::optional<std::string> subtitle() const;
    std::optional<std::string> heroProductName() const;

    // The titles of a whole list, in order, each entry's (and each nested entry's) computed once.
    static std::vector<std::string> titles(const std::vector<DevicePreviewItem>& items);

    // File, existing entries (element by element, in order) and settings all equal.
    friend bool operator==(const DevicePreviewItem& a, const DevicePreviewItem& b);
    // The file alone: items that differ only in entries or settings hash alike.
    std::size_t hash() const;

private:
    struct Node;
    std::shared_ptr<const Node> node_;
};

} // namespace vitrane::app::essentials

template <> struct std::hash<vitrane::app::essentials::DevicePreviewItem> {
    std::size_t operator()(const vitrane::app::essentials::DevicePreviewItem& item) const { return item.hash(); }
};
