#include "viewengine/page/PagePresentationState.h"

#include "viewengine/engine/Logger.h"

namespace vitrane::ui {

PagePresentationState::Page::Page(foundation::UUID identifier, std::string name, bool isModal)
    : identifier(identifier)
    , name(std::move(name))
    , isModal(isModal)
{
}

bool PagePresentationState::Page::operator==(const Page& other) const
{
    return identifier == other.identifier && name == other.name && isModal == other.isModal;
}

std::string PagePresentationState::Page::description() const
{
    return "Page(identifier: " + identifier.uuidString() + ", name: \"" + name
        + "\", isModal: " + (isModal ? "true" : "false")
        + ", presentedOnModal: " + (presentedOnModal ? presentedOnModal->uuidString() : std::string("nil")) + ")";
}

std::optional<std::string> PagePresentationState::previousPageName() const
{
    if (!previousPage_)
        return std::nullopt;
    return previousPage_->name;
}

std::string PagePresentationState::currentPageName() const
{
    return pages_.empty() ? std::string("default") : pages_.back().name;
}

void PagePresentationState::setRootPage(Page page)
{
    pages_.assign(1, std::move(page));
}

void PagePresentationState::push(Page page)
{
    if (!pages_.empty())
        previousPage_ = pages_.back();
    if (previousPage_) {
        if (previousPage_->isModal)
            page.presentedOnModal = previousPage_->identifier;
        else if (previousPage_->presentedOnModal)
            page.presentedOnModal = previousPage_->presentedOnModal;
    }
    pages_.push_back(std::move(page));
}

void PagePresentationState::poppedPage(const Page& page)
{
    const auto index = topmostIndex(page);
    if (!index) {
        Logger::log(LogType::debug,
            "We shouldn't get here: Trying to pop a view that is not pushed or already popped. Page: "
                + page.description(),
            LogSite("poppedPage(_:)"));
        return;
    }
    previousPage_ = pages_.back();
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(*index), pages_.end());
}

void PagePresentationState::presentModal(Page page)
{
    previousPage_ = topPage();
    page.isModal = true;
    pages_.push_back(std::move(page));
}

void PagePresentationState::dismissModal(Page page)
{
    previousPage_ = topPage();
    page.isModal = true;
    if (const auto index = topmostIndex(page))
        pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(*index), pages_.end());
}

std::optional<std::size_t> PagePresentationState::topmostIndex(const Page& probe) const
{
    for (auto i = pages_.size(); i > 0; --i) {
        if (pages_[i - 1] == probe)
            return i - 1;
    }
    return std::nullopt;
}

std::optional<PagePresentationState::Page> PagePresentationState::topPage() const
{
    if (pages_.empty())
        return std::nullopt;
    return pages_.back();
}

} // namespace vitrane::ui
