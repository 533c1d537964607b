#include "platform/ui/controls/TextSelection.h"

namespace platform::ui {

View textSelection(const View& view, bool enabled)
{
    View marked = view.environment<TextSelectionKey>(enabled);
    return enabled ? marked.accessibilityAddTraits("isSelectable") : marked;
}

} // namespace platform::ui
