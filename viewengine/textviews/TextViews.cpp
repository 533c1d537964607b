#include "viewengine/factory/StandardViews.h"

#include "viewengine/factory/ViewFactory.h"
#include "viewengine/textviews/CollapsibleTextView.h"
#include "viewengine/textviews/TextContentView.h"
#include "viewengine/textviews/TextFieldViews.h"
#include "viewengine/textviews/TextGeneratorView.h"

namespace vitrane::ui {

void registerTextViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    builders.set(FactoryView::textContentView, [](const ViewArguments& arguments) {
        return makeView<TextContentView>(arguments.data, arguments.contentProvider, arguments.stateProperties);
    });
    // A text keeps no state of its own: its body is described in the factory's component.
    builders.setBody(FactoryView::textContentView,
        [](const ViewArguments& arguments, platform::ui::BodyContext& context) {
            return TextContentView(arguments.data, arguments.contentProvider, arguments.stateProperties)
                .describe(context);
        });
    builders.set(FactoryView::collapsibleTextView, [](const ViewArguments& arguments) {
        return makeView<CollapsibleTextView>(arguments.data, arguments.contentProvider);
    });
    builders.set(FactoryView::textFieldView, [](const ViewArguments& arguments) {
        return makeView<TextFieldView>(arguments.data, arguments.contentProvider, arguments.initialText);
    });
    builders.set(FactoryView::secureFieldView, [](const ViewArguments& arguments) {
        return makeView<SecureFieldView>(arguments.data, arguments.initialText, arguments.contentProvider);
    });
    builders.set(FactoryView::textGeneratorView, [](const ViewArguments& arguments) {
        return makeView<TextGeneratorView>(arguments.data, arguments.contentProvider, arguments.settings);
    });
}

} // namespace vitrane::ui
