#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

class BodyContext;

// What a disclosure group style draws from: the label, the content and the expansion binding.
struct DisclosureGroupStyleConfiguration {
    View label;
    View content;
    Binding<bool> isExpanded;
};

class DisclosureGroupStyle {
public:
    virtual ~DisclosureGroupStyle() = default;
    virtual View makeBody(const DisclosureGroupStyleConfiguration& configuration, BodyContext& context) const = 0;
    virtual std::string name() const = 0;

    // The label with a chevron that turns down when expanded (a tap on the row flips it, with the
    // standard animation), the content below while expanded.
    static std::shared_ptr<const DisclosureGroupStyle> automatic();
};

// A label that shows or hides its content, bound to whether it is expanded.
class DisclosureGroup : public View {
public:
    DisclosureGroup(View label, Binding<bool> isExpanded, View content);
};

View disclosureGroupStyle(const View& view, std::shared_ptr<const DisclosureGroupStyle> style);

struct DisclosureGroupStyleKey {
    using Value = std::shared_ptr<const DisclosureGroupStyle>;
    static constexpr const char* name = "disclosureGroupStyle";
    static Value defaultValue() { return DisclosureGroupStyle::automatic(); }
};

} // namespace platform::ui
