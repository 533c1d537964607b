// The page benchmark's peer for the program's start: a plain GTK 4 program that shows the
// generated package's landing page as a person writing it by hand would, with the toolkit's own
// widgets (GtkBox, GtkLabel, GtkPicture) in a window of the size of the program's page window, set
// up as the program sets itself up (PlainGtkProgram.h). The same texts, the same picture files
// decoded (each once, its texture shared by its cards, as a program written by hand with the
// toolkit does), the same rows at the same spacing, the cards sharing a row's width as the
// program's flexible bands make them. The column is taller than the window, which shows its top,
// as the program's window does.
//
// Writes "First frame of page Plain rows at <seconds> s after the start" to its standard error
// after the first frame that drew its window, the line the program writes, and runs until it is
// ended. With "scrolling" the column scrolls vertically (the wheel, the toolkit's own step and
// scrollbar), as the program's scroll view around the rows does. With "one-text" the window shows
// one label instead, the generated page of one text (the fixed cost of a window with a text).
//
//   plain_gtk_rows ASSETS_FOLDER ROWS CARDS_PER_ROW WIDTH HEIGHT [scrolling | one-text]
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "bench/PlainGtkProgram.h"

namespace {

const char* const pictures[] = {"card-ocean.png", "card-forest.png", "card-ember.png", "card-violet.png"};
constexpr int pictureKinds = 4;

GtkWidget* label(const std::string& text, const char* sizeClass)
{
    GtkWidget* widget = gtk_label_new(text.c_str());
    gtk_widget_add_css_class(widget, sizeClass);
    return widget;
}

void activate(GtkApplication* application, gpointer data)
{
    char** argv = static_cast<char**>(data);
    const std::string assets = argv[1];
    const int rows = std::atoi(argv[2]);
    const int cardsPerRow = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    const std::string mode = argv[6] ? argv[6] : "";
    const bool scrolling = mode == "scrolling";

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
        "window { background: white; }"
        " .size34 { font-size: 34px; } .size17 { font-size: 17px; } .size13 { font-size: 13px; }"
        " .size11 { font-size: 11px; } .band { background: #F2A65A; min-height: 4px; }",
        -1);
    gtk_style_context_add_provider_for_display(
        gdk_display_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    if (mode == "one-text") {
        GtkWidget* window = gtk_application_window_new(application);
        gtk_window_set_title(GTK_WINDOW(window), "Plain text");
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        // At the window's top left, as the program places a page's column narrower than its window.
        GtkWidget* text = label("Text for gen.t0", "size13");
        gtk_widget_set_halign(text, GTK_ALIGN_START);
        gtk_widget_set_valign(text, GTK_ALIGN_START);
        gtk_window_set_child(GTK_WINDOW(window), text);
        plaingtk::announceFirstFrame(window, "Plain text");
        gtk_window_present(GTK_WINDOW(window));
        return;
    }

    GdkTexture* textures[pictureKinds] = {};
    for (int kind = 0; kind < pictureKinds; ++kind) {
        GError* error = nullptr;
        textures[kind] = gdk_texture_new_from_filename((assets + "/" + pictures[kind]).c_str(), &error);
        if (!textures[kind]) {
            std::fprintf(stderr, "error=%s\n", error->message);
            std::exit(1);
        }
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_append(GTK_BOX(column), label("Text for gen.title", "size34"));
    gtk_box_append(GTK_BOX(column), label("Text for gen.subtitle", "size17"));
    gtk_box_append(GTK_BOX(column), label("Text for gen.note", "size13"));
    gtk_box_append(GTK_BOX(column), label("Text for gen.credit", "size11"));
    for (int row = 0; row < rows; ++row) {
        GtkWidget* cards = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_box_set_homogeneous(GTK_BOX(cards), TRUE);
        for (int card = 0; card < cardsPerRow; ++card) {
            const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
            gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
            gtk_widget_set_hexpand(box, TRUE);
            GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(textures[card % pictureKinds]));
            gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_FILL);
            gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
            gtk_widget_set_size_request(picture, 64, 40);
            gtk_widget_set_halign(picture, GTK_ALIGN_CENTER);
            gtk_box_append(GTK_BOX(box), picture);
            gtk_box_append(GTK_BOX(box), label("Text for " + key + ".title", "size13"));
            gtk_box_append(GTK_BOX(box), label("Text for " + key + ".text", "size11"));
            GtkWidget* band = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
            gtk_widget_add_css_class(band, "band");
            gtk_box_append(GTK_BOX(box), band);
            gtk_box_append(GTK_BOX(cards), box);
        }
        gtk_box_append(GTK_BOX(column), cards);
    }
    for (GdkTexture* texture : textures)
        g_object_unref(texture);

    // The column is taller than the window: the window keeps its size and shows the column's top.
    GtkWidget* view = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(
        GTK_SCROLLED_WINDOW(view), GTK_POLICY_NEVER, scrolling ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(view), column);

    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Plain rows");
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_child(GTK_WINDOW(window), view);
    plaingtk::announceFirstFrame(window, "Plain rows");
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc != 6 && argc != 7)
        || (argc == 7 && std::string(argv[6]) != "scrolling" && std::string(argv[6]) != "one-text")) {
        std::fprintf(
            stderr, "usage: %s ASSETS_FOLDER ROWS CARDS_PER_ROW WIDTH HEIGHT [scrolling | one-text]\n", argv[0]);
        return 2;
    }
    return plaingtk::run(argv, activate);
}
