#include "viewengine/media/AttractLoopPlaylist.h"

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

const foundation::coding::RecordCoding<AttractLoopVideo>& AttractLoopVideo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AttractLoopVideo> table(required("fileName", &AttractLoopVideo::fileName),
        required("duration", &AttractLoopVideo::duration), optional("url", &AttractLoopVideo::url));
    return table;
}

const foundation::coding::RecordCoding<AttractLoopPlaylist>& AttractLoopPlaylist::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AttractLoopPlaylist> table(
        optional("portrait", &AttractLoopPlaylist::portrait), optional("landscape", &AttractLoopPlaylist::landscape));
    return table;
}

} // namespace vitrane::ui
