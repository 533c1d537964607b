#include "testsupport/media/VideoClips.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace testsupport::media {

namespace {

// Runs a gst-launch description that writes a file to its end; a failure fails the test.
void encode(const std::string& description, const std::string& name)
{
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (error) {
        g_error_free(error);
    }
    if (!pipeline) {
        return;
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
}

} // namespace

std::filesystem::path encodeVideo(const std::filesystem::path& folder, const std::string& name, double seconds,
    const std::string& pattern, int width, int height)
{
    auto path = folder / (name + ".webm");
    int frames = static_cast<int>(seconds * 25);
    encode("videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + pattern
            + " ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height)
            + ",framerate=25/1 ! videoconvert ! vp8enc deadline=1 ! webmmux ! filesink location=\"" + path.string()
            + "\"",
        name);
    return path;
}

std::filesystem::path encodeTranslucentVideo(
    const std::filesystem::path& folder, const std::string& name, double seconds)
{
    auto path = folder / (name + ".mov");
    int frames = static_cast<int>(seconds * 25);
    // foreground-color is ARGB.
    encode("videotestsrc num-buffers=" + std::to_string(frames)
            + " pattern=solid-color foreground-color=0x800000ff ! "
              "video/x-raw,format=RGBA,width=160,height=120,framerate=25/1 ! pngenc ! qtmux ! "
              "filesink location=\""
            + path.string() + "\"",
        name);
    return path;
}

} // namespace testsupport::media
