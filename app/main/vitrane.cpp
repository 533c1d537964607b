// The program vitrane: the kiosk application.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/program/VitraneProgram.h"
#include "foundation/crypto/CryptoLibrary.h"
#include "platform/gtk/InspectorGuard.h"
#include "platform/support/LargePageHeap.h"
#include "platform/web/WebProcessDisplay.h"
#include "viewengine/device/DeviceProperties.h"

namespace {

// Whether OpenGL on this machine is Mesa's software rasteriser: no DRI render node and no
// proprietary driver's device to reach a GPU through, or software rendering asked for.
bool glIsSoftware()
{
    if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::strcmp(software, "0") != 0 && std::strcmp(software, "false") != 0)
        return true;
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (std::string_view(entry.path().filename().native()).starts_with("renderD"))
            return false;
    }
    return true;
}

// GTK's GL renderer on the software rasteriser compiles each of its shaders with LLVM the first
// time a window is drawn: a second or more of the start when the shader cache is new (a fresh
// installation, a new user folder), and more on a busy machine, for frames the cairo renderer
// draws on the CPU without it. So without a GPU the windows are drawn with cairo. A renderer named
// in the environment (GSK_RENDERER) is kept.
// Where the windows are drawn with cairo, chosen here or named, the toolkit's own GL is left off as
// well: it would load the software rasteriser (and LLVM with it) when it opens the display, only to
// pick the window visual: a tenth of a CPU-second of the start and some 55 MB of peak memory, for
// nothing it draws. Only a GL renderer named in the environment has it on. GDK reads GDK_DEBUG
// when it is initialised; the flags already named there are kept.
void chooseWindowRenderer()
{
    if (const char* named = std::getenv("GSK_RENDERER"); named && *named) {
        if (strcasecmp(named, "cairo") != 0)
            return;
    } else if (glIsSoftware()) {
        setenv("GSK_RENDERER", "cairo", 1);
    } else {
        return;
    }
    std::string debug = "gl-disable";
    if (const char* named = std::getenv("GDK_DEBUG"); named && *named)
        debug = std::string(named) + "," + debug;
    setenv("GDK_DEBUG", debug.c_str(), 1);
    // The web engine then draws its pages without GL too (it shares buffers with the toolkit only
    // through the toolkit's GL). Told so before it looks, it opens no GL display of its own to find
    // out, nor one to look up a render node for its web processes, which have none to use: EGL,
    // the software rasteriser and LLVM (some 50 MB) stay out of the process. What the environment
    // already says is kept.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", 0);
}

} // namespace

int main(int argc, char** argv)
{
    // The program ends on a signal whenever it is asked to, with work of the pools still running.
    foundation::keepCryptoLibraryUntilExit();
    // The start builds the package's content and the first page on fresh heap: in huge pages,
    // it takes a fraction of the page faults. Before any thread could allocate.
    platform::useLargePagesForHeap();
    // Before the toolkit reads its environment, and before any thread could.
    chooseWindowRenderer();
    // The toolkit's inspector is no tool for whoever stands at a kiosk: asked for in GTK_DEBUG, it
    // opens only on a computer with a configuration profile, once the profiles are known.
    platform::gtk::refuseInteractiveDebugging();
    // The display the web processes will reach, settled while no other thread reads the
    // environment it changes.
    platform::web::prepareWebProcessDisplay();
    // The view engine's device description applies its default preview device on the main queue's
    // first turn: made now, that turn comes before any page is built, and the first page is built
    // for that device instead of being evaluated again when it is applied.
    vitrane::ui::DeviceProperties::shared();
    return vitrane::app::runVitraneProgram(argc, argv);
}
