#include "content/builder/ServerQuelmProject.h"

#include "foundation/coding/Coding.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<ServerQuelmProject>& ServerQuelmProject::coding()
{
    using namespace foundation::coding;
    using P = ServerQuelmProject;
    static const RecordCoding<P> table = RecordCoding<P>(required("description", &P::description),
        required("localesWithProducts", &P::localesWithProducts), required("id", &P::id), required("name", &P::name),
        required("group", &P::group), lenient("source", &P::source).writtenWhen([](const P& project) {
            return project.source.has_value();
        })).afterDecoding([](P& project, ObjectReader&) {
        if (!project.source)
            ui::SystemEventManager::shared()->send(ui::SystemEventType::error,
                "Project source not found for projectId: " + std::to_string(project.id) + ".");
    });
    return table;
}

} // namespace vitrane::core
