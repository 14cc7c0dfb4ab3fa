#include "shell/deep_link_entry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>

#include "core/files.h"

namespace zelt::shell {

namespace {

// Exec= quoting of the desktop-entry format.
std::string quoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

void register_deep_link_entry(const std::string& identifier, const std::string& product_name) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  auto folder = std::filesystem::path(g_get_user_data_dir()) / "applications";
  auto file = folder / (identifier + ".desktop");
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + product_name + "\nExec=" + quoted(exe.string()) +
                      " %u\nTerminal=false\nCategories=Office;\nMimeType=x-scheme-handler/zelt;\n";
  auto current = read_file(file);
  if (!current || *current != entry) {
    try {
      create_dirs(folder);
      write_file_atomic(file, entry);
    } catch (const std::exception&) {
      return;
    }
  }
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
  if (!info) return;
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("zelt");
  bool ours = handler && g_app_info_equal(handler, G_APP_INFO(info));
  if (!ours) g_app_info_set_as_default_for_type(G_APP_INFO(info), "x-scheme-handler/zelt", nullptr);
  if (handler) g_object_unref(handler);
  g_object_unref(info);
}

}  // namespace zelt::shell
