#include "content/pages/PageSettings.h"

#include "foundation/coding/Coding.h"
#include "foundation/coding/WholeSeconds.h"

namespace vitrane::core {

void PageSettings::setQuelmProject(Project project)
{
    quelmProject_.set(project ? std::move(project) : QuelmProject::empty());
}

bool PageSettings::operator==(const PageSettings& other) const
{
    return name() == other.name() && *quelmProject() == *other.quelmProject() && quelmProduct() == other.quelmProduct();
}

bool PageSettings::sameValues(const PageSettings& other) const
{
    const auto& a = *quelmProject();
    const auto& b = *other.quelmProject();
    const bool sameProject = a == b && a.name() == b.name() && a.description() == b.description()
        && a.products() == b.products() && a.source() == b.source();
    return name() == other.name() && created == other.created && modified == other.modified
        && currentUser() == other.currentUser() && sameProject && quelmProduct() == other.quelmProduct()
        && productFamilies() == other.productFamilies() && windowData == other.windowData
        && windowData.id == other.windowData.id;
}

const foundation::coding::RecordCoding<PageSettings>& PageSettings::coding()
{
    using namespace foundation::coding;
    using S = PageSettings;
    static const RecordCoding<S> table
        = RecordCoding<S>(required("name",
                              accessor<S>([](const S& s) -> const std::string& { return s.name(); },
                                  [](S& s, std::string name) { s.setName(std::move(name)); })),
            optional("created", &S::created).always(), optional("modified", &S::modified).always(),
            required("currentUser",
                accessor<S>([](const S& s) { return s.currentUser(); },
                    [](S& s, std::int64_t user) { s.setCurrentUser(user); })),
            lenient("quelmProject",
                accessor<S>([](const S& s) { return s.quelmProject(); },
                    [](S& s, Project project) { s.setQuelmProject(std::move(project)); })),
            lenient("quelmProduct",
                accessor<S>([](const S& s) -> const std::string& { return s.quelmProduct(); },
                    [](S& s, std::string product) { s.setQuelmProduct(std::move(product)); })),
            lenient("productFamilies",
                accessor<S>([](const S& s) -> const std::vector<DeviceType>& { return s.productFamilies(); },
                    [](S& s, std::vector<DeviceType> families) { s.setProductFamilies(std::move(families)); })),
            lenient("windowData", &S::windowData))
              .afterDecoding([](S& s, ObjectReader&) {
                  // The files hold whole seconds: a fraction read here would be gone after the next write.
                  for (auto* date : {&s.created, &s.modified}) {
                      if (*date)
                          *date = foundation::coding::wholeSeconds(**date);
                  }
              });
    return table;
}

} // namespace vitrane::core
