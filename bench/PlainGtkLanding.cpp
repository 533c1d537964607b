// The start benchmark's peer: a plain GTK 4 program that shows the example package's landing page
// as a person writing it by hand would, with the toolkit's own widgets in a 1000 x 800 window (the
// page's window) drawn by the cairo renderer: the same texts in the same sizes, weights and
// colours (the subtitle's bold and italic words as markup), the hero picture decoded from the
// package's file, the buttons and links as rounded boxes of their labels, the placeholder of the
// missing picture, the store banner, on the same gradient, at the same paddings and spacings. The
// hero is decoded before the first frame, so this frame is complete (the program's first frame
// may come before its pictures are decoded).
//
// Writes "First frame of page Plain landing at <seconds> s after the start" to its standard error
// after its window's first paint, the line the program writes, and runs until it is ended.
//
//   plain_gtk_landing ASSETS_FOLDER
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PlainGtkProgram.h"

namespace {

// To compare the frame with the program's by eye: VITRANE_PLAIN_LANDING_PICTURE names a PNG file
// to draw the window's content into after the first frame.
void savePicture(GtkWidget* window, const char* file)
{
    GdkPaintable* paintable = gtk_widget_paintable_new(window);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    const int width = gtk_widget_get_width(window), height = gtk_widget_get_height(window);
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node, &viewport);
    gdk_texture_save_to_png(texture, file);
    g_object_unref(texture);
    gsk_render_node_unref(node);
    g_object_unref(paintable);
}

// Draws the first frame into the file VITRANE_PLAIN_LANDING_PICTURE names, if it names one.
void afterFirstFrame(GtkWidget* window)
{
    if (const char* file = std::getenv("VITRANE_PLAIN_LANDING_PICTURE"))
        savePicture(window, file);
}

constexpr const char* css = R"css(
window { background: linear-gradient(to bottom, #1B2A4E, #5A2E5C); }
.title { font-size: 44px; font-weight: bold; color: #FFFFFF; }
.subtitle { font-size: 22px; color: #E8E2F0; }
.blurb { font-size: 18px; color: #FFFFFF; }
.hero { border-radius: 16px; }
.button { border-radius: 12px; padding: 14px; }
.button label { font-size: 18px; font-weight: 600; color: #1B2A4E; }
.more { background: #F2A65A; }
.language { background: #FFFFFF; }
.link { border-radius: 10px; padding: 10px; background: #E8E2F0; }
.link label { font-size: 16px; font-weight: 600; color: #1B2A4E; }
.placeholder { background: #E5E5EA; color: #A0A0A8; }
.caption { font-size: 15px; color: #D8D0E4; }
.banner { border-radius: 12px; padding: 14px; background: #F2A65A; }
.banner label { font-size: 17px; font-weight: 600; color: #1B2A4E; }
)css";

GtkWidget* label(const char* text, const char* styleClass = nullptr, bool wraps = false)
{
    GtkWidget* widget = gtk_label_new(text);
    if (styleClass)
        gtk_widget_add_css_class(widget, styleClass);
    gtk_label_set_xalign(GTK_LABEL(widget), 0);
    if (wraps) {
        gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
        gtk_label_set_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
    }
    return widget;
}

// A rounded face around its label, as the page's buttons are drawn.
GtkWidget* face(const char* text, const char* styleClass, const char* kind)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(box, styleClass);
    if (kind)
        gtk_widget_add_css_class(box, kind);
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box), label(text));
    return box;
}

GtkWidget* row(int spacing)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    return box;
}

void activate(GtkApplication* application, gpointer data)
{
    const std::string assets = static_cast<char**>(data)[1];

    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1);
    gtk_style_context_add_provider_for_display(
        gdk_display_get_default(), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 28);
    for (auto* set : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
             gtk_widget_set_margin_end})
        set(content, 48);
    gtk_widget_set_valign(content, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(content), label("Evening Light", "title"));
    GtkWidget* subtitle = label(nullptr, "subtitle", true);
    gtk_label_set_markup(
        GTK_LABEL(subtitle), "Quiet evenings by the <b>water</b>, bright mornings in the <i>hills</i>.");
    gtk_box_append(GTK_BOX(content), subtitle);

    GtkWidget* feature = row(32);
    GError* error = nullptr;
    GdkTexture* heroTexture = gdk_texture_new_from_filename((assets + "/hero.png").c_str(), &error);
    if (!heroTexture) {
        std::fprintf(stderr, "error=%s\n", error->message);
        std::exit(1);
    }
    GtkWidget* hero = gtk_picture_new_for_paintable(GDK_PAINTABLE(heroTexture));
    g_object_unref(heroTexture);
    gtk_picture_set_content_fit(GTK_PICTURE(hero), GTK_CONTENT_FIT_FILL);
    gtk_picture_set_can_shrink(GTK_PICTURE(hero), TRUE);
    gtk_widget_set_size_request(hero, 440, 248);
    gtk_widget_set_valign(hero, GTK_ALIGN_START);
    gtk_widget_add_css_class(hero, "hero");
    gtk_widget_set_overflow(hero, GTK_OVERFLOW_HIDDEN);
    gtk_box_append(GTK_BOX(feature), hero);
    GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 20);
    gtk_widget_set_size_request(side, 420, -1);
    gtk_box_append(GTK_BOX(side),
        label("A small sample package: pages of view nodes, pictures drawn by a script, texts from its content "
              "data.",
            "blurb", true));
    GtkWidget* buttons = row(16);
    gtk_box_append(GTK_BOX(buttons), face("Show the details", "button", "more"));
    gtk_box_append(GTK_BOX(buttons), face("Français", "button", "language"));
    gtk_box_append(GTK_BOX(side), buttons);
    GtkWidget* links = row(12);
    for (const char* text : {"Cards", "Kinds", "About", "Web site"})
        gtk_box_append(GTK_BOX(links), face(text, "link", nullptr));
    gtk_box_append(GTK_BOX(side), links);
    gtk_box_append(GTK_BOX(feature), side);
    gtk_box_append(GTK_BOX(content), feature);

    GtkWidget* missing = row(16);
    GtkWidget* placeholder = gtk_image_new_from_icon_name("image-x-generic-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(placeholder), 40);
    gtk_widget_add_css_class(placeholder, "placeholder");
    gtk_widget_set_size_request(placeholder, 120, 80);
    gtk_box_append(GTK_BOX(missing), placeholder);
    GtkWidget* caption = label("A picture that is not in the package shows the placeholder.", "caption");
    gtk_widget_set_valign(caption, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(missing), caption);
    gtk_box_append(GTK_BOX(content), missing);
    gtk_box_append(GTK_BOX(content), face("Open every day across Canada", "banner", nullptr));

    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Plain landing");
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 800);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_child(GTK_WINDOW(window), content);
    plaingtk::announceFirstFrame(window, "Plain landing", afterFirstFrame);
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ASSETS_FOLDER\n", argv[0]);
        return 2;
    }
    return plaingtk::run(argv, activate);
}
