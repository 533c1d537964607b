#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// One video of the attract loop: the (part of the) name of its file, its length in seconds as the
// clock computation counts it, and the local file once the reader has found it (absent in
// downloaded documents; an entry without it is not played but its length still counts).
struct AttractLoopVideo {
    std::string fileName;
    double duration = 0;
    std::optional<std::string> url;

    bool operator==(const AttractLoopVideo&) const = default;

    // "fileName" and "duration" required, "url" optional (written only when set), in this order.
    static const foundation::coding::RecordCoding<AttractLoopVideo>& coding();
};

// The attract-loop playlist document: a list per display orientation, each optional. An entry
// that fails to decode fails the whole document.
struct AttractLoopPlaylist {
    std::optional<std::vector<AttractLoopVideo>> portrait;
    std::optional<std::vector<AttractLoopVideo>> landscape;

    bool operator==(const AttractLoopPlaylist&) const = default;

    // Absent lists are not written; other keys are ignored.
    static const foundation::coding::RecordCoding<AttractLoopPlaylist>& coding();
};

} // namespace vitrane::ui
