#include "shell/run.h"

#include <gtk/gtk.h>

#include "core/core.h"

namespace zelt::shell {

int run(int argc, char** argv) {
  // The window and its web view come with the desktop shell; until then the
  // program shows the product and version.
  auto core = make_core(std::nullopt);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), (core->config().product_name + " " + core->config().version).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

}  // namespace zelt::shell
