#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::ui {

class ViewData;

// What reading a tree of view nodes leaves out. The reading stays lenient (a value that does not
// decode keeps the property's default); this tells a builder which values those were.
struct ViewDataTreeCheck {
    // One value left out: the identifier of the node it belongs to and why, with the key it came
    // under ("viewType: ...", "alertInfo.titleViewData: ...").
    struct Finding {
        std::string node;
        std::string reason;
        bool operator==(const Finding&) const = default;
    };

    // The tree as ViewData::decodeTree reads it; none when it refuses the text.
    std::shared_ptr<ViewData> tree;
    // Why the text gives no tree (a syntax error names its line and column); none when it reads.
    std::optional<std::string> refusal;
    std::vector<Finding> findings;
};

// Reads the text as ViewData::decodeTree does, collecting every value its lenient reading left out.
ViewDataTreeCheck checkViewDataTree(std::string_view text);

} // namespace vitrane::ui
