#include "content/model/QuelmProject.h"

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"
#include "foundation/extensions/Collation.h"

namespace vitrane::core {

std::size_t DSGroup::hash() const
{
    return hashOf(id, name);
}

const foundation::coding::RecordCoding<DSGroup>& DSGroup::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<DSGroup> table(required("id", &DSGroup::id), required("name", &DSGroup::name));
    return table;
}

QuelmProject::QuelmProject(DSGroup dsGroup, std::int64_t id, std::string name, std::string description,
    std::vector<std::string> products, std::optional<ProjectContentSource> source)
    : dsGroup_(std::move(dsGroup))
    , id_(id)
    , name_(std::move(name))
    , description_(std::move(description))
    , products_(this, std::move(products))
    , source_(source)
{
}

const std::shared_ptr<const QuelmProject>& QuelmProject::empty()
{
    static const std::shared_ptr<const QuelmProject> project = std::make_shared<const QuelmProject>();
    return project;
}

std::size_t QuelmProject::hash() const
{
    return hashOf(id_, dsGroup_.id, dsGroup_.name);
}

bool operator<(const QuelmProject& a, const QuelmProject& b)
{
    return foundation::localizedNumericLess(a.name(), b.name());
}

const foundation::coding::RecordCoding<QuelmProject>& QuelmProject::coding()
{
    using namespace foundation::coding;
    using P = QuelmProject;
    static const RecordCoding<P> table(required("dsGroup",
                                           accessor<P>([](const P& p) -> const DSGroup& { return p.dsGroup_; },
                                               [](P& p, DSGroup group) { p.dsGroup_ = std::move(group); })),
        required("id", accessor<P>([](const P& p) { return p.id_; }, [](P& p, std::int64_t id) { p.id_ = id; })),
        required("name",
            accessor<P>([](const P& p) -> const std::string& { return p.name_; },
                [](P& p, std::string name) { p.name_ = std::move(name); })),
        required("description",
            accessor<P>([](const P& p) -> const std::string& { return p.description_; },
                [](P& p, std::string text) { p.description_ = std::move(text); })),
        required("products",
            accessor<P>([](const P& p) -> const std::vector<std::string>& { return p.products(); },
                [](P& p, std::vector<std::string> products) { p.setProducts(std::move(products)); })),
        lenient("source",
            accessor<P>([](const P& p) { return p.source_; },
                [](P& p, std::optional<ProjectContentSource> source) { p.source_ = source; })));
    return table;
}

} // namespace vitrane::core
