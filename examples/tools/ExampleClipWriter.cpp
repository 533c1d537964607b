// Writes the example's screensaver clip: a few seconds of colour bars scrolling sideways, so that a
// playing clip is told from a still picture (VP8 in WebM, 16:9), through GStreamer, and the
// attract-loop playlist naming it, into one folder, as the program keeps its installed attract-loop
// videos ("videos/current").
//
// Usage: example_clip_writer FOLDER
#include <gst/gst.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* clipName = "evening-bars.webm";
constexpr int seconds = 4;
constexpr int framesPerSecond = 25;

bool encode(const std::filesystem::path& file)
{
    // The file name goes to the pipeline as a property, never into its description.
    const std::string description = "videotestsrc name=source pattern=smpte horizontal-speed=4 num-buffers="
        + std::to_string(seconds * framesPerSecond) + " ! video/x-raw,width=320,height=180,framerate="
        + std::to_string(framesPerSecond) + "/1 ! videoconvert ! vp8enc deadline=1 target-bitrate=48000 ! webmmux ! filesink name=sink";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        std::fprintf(stderr, "example_clip_writer: %s\n", error->message);
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "location", file.c_str(), nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool written = done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
    if (done)
        gst_message_unref(done);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: example_clip_writer FOLDER\n");
        return 2;
    }
    gst_init(nullptr, nullptr);
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !encode(folder / clipName)) {
        std::fprintf(stderr, "example_clip_writer: the clip was not written into %s\n", folder.c_str());
        gst_deinit();
        return 1;
    }
    std::ofstream(folder / "playlist.json", std::ios::binary | std::ios::trunc)
        << "{\"landscape\":[{\"fileName\":\"" << clipName << "\",\"duration\":" << seconds << "}]}\n";
    gst_deinit();
    return 0;
}
