#include "shell/deep_link_entry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>
#include <string_view>

#include "core/files.h"
#include "core/utf8_text.h"

namespace zelt::shell {

namespace {

// The characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

bool has_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::optional<std::string> exec_program_text(const std::filesystem::path& program) {
  const std::string& path = program.native();
  // A percent sign would be written %%, which GLib's launchers do not read
  // back when they look for the program, so no entry can name such a path.
  if (!is_valid_utf8(path) || has_control_character(path) || path.find('%') != std::string::npos) return std::nullopt;
  const bool bare = path.find_first_of(kReserved) == std::string::npos;
  std::string argument = bare ? "" : "\"";
  for (char c : path) {
    if (!bare && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
    argument += c;
  }
  if (!bare) argument += '"';
  // The value is a string of the key file format, whose own escape doubles
  // every backslash; the quoting above is read after it.
  std::string value;
  for (char c : argument) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::optional<std::string> deep_link_entry_text(const std::filesystem::path& program, const std::string& product_name,
                                                const std::string& icon_name) {
  auto exec = exec_program_text(program);
  if (!exec) return std::nullopt;
  return "[Desktop Entry]\nType=Application\nName=" + product_name + "\nExec=" + *exec + " %u\nIcon=" + icon_name +
         "\nTerminal=false\nCategories=Office;\nMimeType=x-scheme-handler/zelt;\n";
}

bool register_deep_link_entry(const std::string& identifier, const std::string& product_name,
                              const std::filesystem::path& program) {
  auto folder = std::filesystem::path(g_get_user_data_dir()) / "applications";
  auto file = folder / (identifier + ".desktop");
  // The icon is installed under the identifier's name, as the entry's own.
  const auto text = deep_link_entry_text(program, product_name, identifier);
  if (!text) return false;
  const std::string& entry = *text;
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
