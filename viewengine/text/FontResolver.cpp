#include "viewengine/text/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/layout/TextLayout.h"

namespace vitrane::ui {

FontResolver::~FontResolver() = default;

namespace {

// Whether fontconfig lists any font whose property (family, PostScript name) is the name; it
// compares families without regard to letter case or blanks.
bool listsFont(const char* property, const std::string& name)
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
    if (!pattern || !objects)
        return false;
    FcPatternAddString(pattern.get(), property, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
    return fonts && fonts->nfont > 0;
}

class InstalledFontResolver final : public FontResolver {
public:
    bool hasFont(std::string_view name) const override
    {
        // fontconfig takes C strings: a name with a NUL in it would name another font.
        if (name.empty() || name.find('\0') != std::string_view::npos)
            return false;
        std::lock_guard lock(mutex_);
        const auto known = answers_.find(name);
        if (known != answers_.end())
            return known->second;
        const std::string text(name);
        const bool installed = listsFont(FC_FAMILY, text) || listsFont(FC_POSTSCRIPT_NAME, text);
        // A font installed while running is seen after a restart. Names come from packages;
        // should one hold very many, the answers start over rather than grow.
        if (answers_.size() >= maximumAnswers)
            answers_.clear();
        answers_.emplace(text, installed);
        return installed;
    }

    platform::ui::Size measure(std::string_view text, const platform::ui::Font& font) const override
    {
        platform::ui::TextLayoutRequest request;
        request.runs.emplace_back().string = std::string(text);
        request.font = font;
        return platform::ui::TextLayout::make(request)->size();
    }

private:
    static constexpr std::size_t maximumAnswers = 1024;

    mutable std::mutex mutex_;
    mutable std::map<std::string, bool, std::less<>> answers_;
};

} // namespace

const FontResolver& FontResolver::installed()
{
    static const InstalledFontResolver resolver;
    return resolver;
}

} // namespace vitrane::ui
