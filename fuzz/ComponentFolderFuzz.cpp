// A component folder made from the input: its first line is "manifest.json", its second the
// properties file, the rest "viewData.json". Whatever reads is written to a folder of its own, read
// back with the same values, and written again to the same bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/components/Component.h"
#include "content/components/LocalPersistentComponentData.h"
#include "fuzz/FuzzSupport.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace {

namespace fs = std::filesystem;
using vitrane::core::Component;

// A private folder for one input, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "component-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeText(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool sameValues(Component& a, Component& b)
{
    return a.manifest == b.manifest && a.status == b.status && a.contentVersion == b.contentVersion
        && vitrane::core::sameSettingsValues(*a.settings, *b.settings) && a.quelmDsGroup == b.quelmDsGroup
        && a.componentIdentifiers == b.componentIdentifiers && a.containingPages == b.containingPages
        && a.duplicateOfComponent == b.duplicateOfComponent && a.encodedViewData() == b.encodedViewData()
        && fuzz::sameJSON(boost::json::value(a.properties()), boost::json::value(b.properties()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto manifest = input.line();
    const auto properties = input.line();
    const auto tree = input.rest();

    ScratchFolder scratch;
    if (scratch.path().empty())
        return 0;
    const auto source = scratch.path() / "source.qvcmp";
    fs::create_directory(source);
    writeText(source / "manifest.json", manifest);
    writeText(source / "properties.json", properties);
    writeText(source / "viewData.json", tree);

    auto read = Component::read(scratch.path(), source);
    if (read.isFailure())
        return 0;
    auto& component = *read.value();
    const auto first = scratch.path() / "first.qvcmp";
    fuzz::check(!component.write(first), "a component that reads is written");

    auto again = Component::read(scratch.path(), first);
    fuzz::check(again.isSuccess(), "a written component reads");
    fuzz::check(sameValues(component, *again.value()), "a written component reads back equal");
    const auto second = scratch.path() / "second.qvcmp";
    fuzz::check(!again.value()->write(second), "a component read back is written");
    for (const char* name : {"manifest.json", "properties.json", "viewData.json"})
        fuzz::check(readText(first / name) == readText(second / name), "writing again gives the same files");

    // A tree that decodes, written as the component encodes it (nodes without an identifier get
    // one), reads back as an equal component.
    const bool treeDecodes = component.decodedViewData() == component.decodedViewData();
    if (treeDecodes) {
        component.setDecodedViewData(component.decodedViewData());
        const auto third = scratch.path() / "third.qvcmp";
        fuzz::check(!component.write(third), "a component with its tree encoded is written");
        auto encoded = Component::read(scratch.path(), third);
        fuzz::check(encoded.isSuccess() && component.isEqual(*encoded.value(), false),
            "a component with its tree encoded reads back equal");
    }
    return 0;
}
