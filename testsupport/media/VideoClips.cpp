#include "testsupport/media/VideoClips.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace testsupport::media {

std::filesystem::path encodeVideo(const std::filesystem::path& folder, const std::string& name, double seconds,
    const std::string& pattern, int width, int height)
{
    gst_init(nullptr, nullptr);
    auto path = folder / (name + ".webm");
    int frames = static_cast<int>(seconds * 25);
    std::string description = "videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + pattern
        + " ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height)
        + ",framerate=25/1 ! videoconvert ! vp8enc deadline=1 ! webmmux ! filesink location=\"" + path.string() + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (error) {
        g_error_free(error);
    }
    if (!pipeline) {
        return path;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS) << "encoding " << name << " failed";
    if (done) {
        gst_message_unref(done);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return path;
}

} // namespace testsupport::media
