/*
 * Launches the desktop's default application for a content type on one file or folder. A file's
 * type is guessed from its extension, a folder's is fixed, and both then take the same launch
 * path. A type without an application, or a failed launch, ends in std::runtime_error.
 */
#include "platform/gio_file_opener.h"

#include <gio/gio.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zelt::platform {

namespace {

// Gives back one reference, so a GObjectPtr may only take a pointer whose reference the caller
// owns, as with the two GIO results below.
template <class T>
struct GObjectFree {
  void operator()(T* p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectFree<T>>;

struct GFreeText {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFreeText>;

// Starts the default application of `type` on the one path.
void launch_default_for(const char* type, const std::filesystem::path& path) {
  GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
  if (!app) throw std::runtime_error("no application is registered for " + std::string(type));
  GObjectPtr<GFile> target(g_file_new_for_path(path.c_str()));
  GList files{};
  // A one-element list on the stack: its null links end it, and it only borrows the GFile, which
  // target keeps alive through the launch.
  files.data = target.get();
  GError* error = nullptr;
  if (!g_app_info_launch(app.get(), &files, nullptr, &error)) {
    // The message is copied before g_clear_error frees the text it comes from.
    std::string message = error && error->message ? error->message : "the application could not be started";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
}

}  // namespace

void GioFileOpener::open(const std::filesystem::path& file, std::string_view extension) {
  // Only the name of the allowed extension is looked at, never the file's bytes.
  const std::string probe = "file." + std::string(extension);
  GText type(g_content_type_guess(probe.c_str(), nullptr, 0, nullptr));
  // The is_a test also catches types derived from these two, not just exact matches.
  if (!type || g_content_type_is_a(type.get(), "application/x-desktop") ||
      g_content_type_is_a(type.get(), "application/x-executable"))
    throw std::runtime_error("no application for files of type ." + std::string(extension));
  launch_default_for(type.get(), file);
}

void GioFileOpener::open_folder(const std::filesystem::path& folder) { launch_default_for("inode/directory", folder); }

}  // namespace zelt::platform
