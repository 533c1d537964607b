#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/viewengine/LogCapture.h"
#include "viewengine/page/PagePresentationState.h"

using vitrane::ui::PagePresentationState;
using Page = PagePresentationState::Page;

namespace {

const Page root{foundation::UUID::random(), "Root", false};
const Page modal{foundation::UUID::random(), "Modal", false};
const Page pageA{foundation::UUID::random(), "A", false};
const Page pageB{foundation::UUID::random(), "B", false};
const Page pageX{foundation::UUID::random(), "X", false};

constexpr std::string_view popWarning
    = "We shouldn't get here: Trying to pop a view that is not pushed or already popped. Page: ";

struct Scenario {
    const char* name;
    std::function<void(PagePresentationState&)> steps;
    std::vector<std::string> pageNames;
    std::optional<std::string> previousPageName;
    // Per page, bottom first: whether it sits on the modal page.
    std::vector<bool> onModal;
    int warnings = 0;
};

} // namespace

TEST(PagePresentationState, StackFollowsPushesPopsAndModals)
{
    const std::vector<Scenario> scenarios = {
        {"fresh", [](auto&) {}, {}, std::nullopt, {}},
        {"root set twice keeps one page and no previous page",
            [](auto& s) {
                s.setRootPage(root);
                s.setRootPage(pageA);
            },
            {"A"}, std::nullopt, {false}},
        {"pushes on a modal carry its identifier",
            [](auto& s) {
                s.setRootPage(root);
                s.presentModal(modal);
                s.push(pageA);
                s.push(pageB);
            },
            {"Root", "Modal", "A", "B"}, "A", {false, false, true, true}},
        {"popping an absent page warns and changes nothing",
            [](auto& s) {
                s.setRootPage(root);
                s.push(pageA);
                s.poppedPage(pageB);
            },
            {"Root", "A"}, "Root", {false, false}, 1},
        {"the upper of two equal pages is popped",
            [](auto& s) {
                s.setRootPage(root);
                s.push(pageA);
                s.push(pageX);
                s.push(pageA);
                s.poppedPage(pageA);
            },
            {"Root", "A", "X"}, "A", {false, false, false}},
        {"where a page was pushed does not matter to a pop",
            [](auto& s) {
                s.presentModal(modal);
                s.push(pageA);
                s.poppedPage(pageA);
            },
            {"Modal"}, "A", {false}},
        {"popping the bottom page empties the stack; the next push inherits from the previous page",
            [](auto& s) {
                s.presentModal(modal);
                auto shown = modal;
                shown.isModal = true;
                s.poppedPage(shown);
                s.push(pageA);
            },
            {"A"}, "Modal", {true}},
        {"dismissing an absent modal only moves the top page into the previous page",
            [](auto& s) {
                s.setRootPage(root);
                s.push(pageA);
                s.dismissModal(modal);
            },
            {"Root", "A"}, "A", {false, false}},
        {"dismissing a modal removes it and the pages pushed on it",
            [](auto& s) {
                s.setRootPage(root);
                s.presentModal(modal);
                s.push(pageA);
                s.dismissModal(modal);
            },
            {"Root"}, "A", {false}},
    };

    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        testsupport::LogCapture log;
        PagePresentationState state;
        scenario.steps(state);

        std::vector<std::string> names;
        std::vector<bool> onModal;
        for (const auto& page : state.pages()) {
            names.push_back(page.name);
            onModal.push_back(page.presentedOnModal == modal.identifier);
        }
        EXPECT_EQ(names, scenario.pageNames);
        EXPECT_EQ(onModal, scenario.onModal);
        EXPECT_EQ(state.previousPageName(), scenario.previousPageName);
        EXPECT_EQ(state.currentPageName(), names.empty() ? "default" : names.back());

        const auto messages = log.messages();
        const auto warnings = std::count_if(messages.begin(), messages.end(),
            [](const std::string& message) { return message.starts_with(popWarning); });
        EXPECT_EQ(warnings, scenario.warnings);
    }
}

TEST(PagePresentationState, PagesAreEqualWhereverTheyWerePushed)
{
    auto onModal = pageA;
    onModal.presentedOnModal = modal.identifier;
    EXPECT_EQ(onModal, pageA);
    auto asModal = pageA;
    asModal.isModal = true;
    EXPECT_NE(asModal, pageA);
    EXPECT_NE((Page{pageA.identifier, "other", false}), pageA);
    EXPECT_NE(onModal.description().find(modal.identifier.uuidString()), std::string::npos);
}
