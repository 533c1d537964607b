#include "content/components/ComponentSettings.h"

#include "foundation/coding/Coding.h"
#include "foundation/coding/WholeSeconds.h"

namespace vitrane::core {

std::shared_ptr<const QuelmProject> ComponentSettings::quelmProject() const
{
    if (quelmProject_)
        return quelmProject_;
    return QuelmProject::empty();
}

const std::shared_ptr<QuelmProject>& ComponentSettings::editableQuelmProject()
{
    // The placeholder is a project of default values: a new default project is its copy.
    if (!quelmProject_)
        quelmProject_ = std::make_shared<QuelmProject>();
    return quelmProject_;
}

bool ComponentSettings::operator==(const ComponentSettings& other) const
{
    return name() == other.name() && *quelmProject() == *other.quelmProject() && quelmProduct == other.quelmProduct;
}

const foundation::coding::RecordCoding<ComponentSettings>& ComponentSettings::coding()
{
    using namespace foundation::coding;
    using S = ComponentSettings;
    static const RecordCoding<S> table
        = RecordCoding<S>(required("name",
                              accessor<S>([](const S& s) -> const std::string& { return s.name(); },
                                  [](S& s, std::string name) { s.setName(std::move(name)); })),
            optional("created", &S::created).always(), optional("modified", &S::modified).always(),
            required("currentUser", &S::currentUser),
            lenient("quelmProject",
                accessor<S>([](const S& s) { return s.quelmProject(); },
                    [](S& s, std::shared_ptr<const QuelmProject> project) {
                        // The reader made this project for these settings alone.
                        s.quelmProject_ = std::const_pointer_cast<QuelmProject>(std::move(project));
                    })),
            lenient("quelmProduct", &S::quelmProduct), lenient("productFamilies", &S::productFamilies))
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
