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

std::string deep_link_entry_text(const std::filesystem::path& program, const std::string& product_name,
                                 const std::string& icon_name) {
  return "[Desktop Entry]\nType=Application\nName=" + product_name + "\nExec=" + quoted(program.string()) +
         " %u\nIcon=" + icon_name + "\nTerminal=false\nCategories=Office;\nMimeType=x-scheme-handler/zelt;\n";
}

bool register_deep_link_entry(const std::string& identifier, const std::string& product_name,
                              const std::filesystem::path& program) {
  auto folder = std::filesystem::path(g_get_user_data_dir()) / "applications";
  auto file = folder / (identifier + ".desktop");
  // The icon is installed under the identifier's name, as the entry's own.
  std::string entry = deep_link_entry_text(program, product_name, identifier);
  auto current = read_file(file);
  if (!current || *current != entry) {
    try {
      create_dirs(folder);
      write_file_atomic(file, entry);
    } catch (const std::exception&) {
      return false;
    }
  }
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
  if (!info) return false;
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("zelt");
  bool ours = handler && g_app_info_equal(handler, G_APP_INFO(info));
  if (!ours) g_app_info_set_as_default_for_type(G_APP_INFO(info), "x-scheme-handler/zelt", nullptr);
  if (handler) g_object_unref(handler);
  g_object_unref(info);
  return true;
}

}  // namespace zelt::shell
