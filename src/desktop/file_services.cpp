/*
 * Answers commands for three owners, fs, path and app. Each dispatcher returns no value for a
 * foreign owner or an unknown command, which differs from JSON null, a real answer. In the fs
 * branch the path goes through resolve_in_data_dir before any disk access; the write commands take
 * path and options from headers and the content from the body, while the others read JSON
 * arguments. The path branch computes on text, and only its resolve command depends on the working
 * directory.
 */
#include "desktop/file_services.h"

#include "core/error.h"
#include "core/files.h"
#include "desktop/asset_service.h"
#include "desktop/path_scope.h"

namespace zelt::desktop {

namespace {

// An argument of the wrong type is reported as missing too; an empty string passes and is left to
// the code that uses it.
std::string text_arg(const Json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string()) throw AppError::other(std::string("missing argument `") + name + "`");
  return it->get<std::string>();
}

// Strictly a JSON true: 1, "true", null or options that are no object all read as false.
bool option(const Json& options, const char* name) {
  if (!options.is_object()) return false;
  auto it = options.find(name);
  return it != options.end() && it->is_boolean() && it->get<bool>();
}

Json write_bytes(const ServiceCall& call, const std::filesystem::path& app_data) {
  std::string path_header = call.header("zelt-path");
  if (path_header.empty()) throw AppError::other("missing argument `path`");
  // Decoding comes before the path check, so an encoded %2e%2e is judged as the .. it stands for.
  auto path = resolve_in_data_dir(app_data, percent_decode(path_header));
  Json options = Json::object();
  if (auto text = call.header("zelt-options"); !text.empty()) {
    try {
      options = Json::parse(percent_decode(text));
    } catch (const std::exception&) {
      throw AppError::other("invalid options for " + call.command);
    }
  }
  // A failed append gets one fixed text with the path, whereas errors of write_file_atomic reach
  // the caller as thrown.
  if (option(options, "append")) {
    try {
      append_file_nofollow(path, call.body);
    } catch (const AppError&) {
      throw AppError::io("could not write " + path_text(path));
    }
  } else {
    write_file_atomic(path, call.body);
  }
  return nullptr;
}

Json stat_json(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status describes the entry itself, status what it leads to. The second call overwrites
  // ec, so its error alone decides the throw, and a missing path ends there.
  auto link = std::filesystem::symlink_status(path, ec);
  auto st = std::filesystem::status(path, ec);
  if (ec) throw AppError::io(ec.message() + " (" + path_text(path) + ")");
  // The size is asked of regular files only; anything else reports 0.
  std::uintmax_t size = std::filesystem::is_regular_file(st) ? std::filesystem::file_size(path, ec) : 0;
  auto mtime = std::filesystem::last_write_time(path, ec);
  // The file clock may count from another epoch, so the time is moved to the system clock first:
  // one second after the start of 1970 gives 1000.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                .count();
  // readonly looks at the owner's write bit alone: mode 0444 gives true, 0644 false.
  return Json{{"isFile", std::filesystem::is_regular_file(st)},
              {"isDirectory", std::filesystem::is_directory(st)},
              {"isSymlink", std::filesystem::is_symlink(link)},
              {"size", size},
              {"mtime", ms},
              {"readonly", (st.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none}};
}

}  // namespace

std::optional<Json> call_file_service(const ServiceCall& call, const std::filesystem::path& app_data) {
  if (call.owner != "fs") return std::nullopt;
  const std::string& cmd = call.command;
  if (cmd == "write_file" || cmd == "write_text_file") return write_bytes(call, app_data);
  // Unknown commands leave here, before the path argument is demanded, so they yield none rather
  // than a missing-argument error.
  if (cmd != "exists" && cmd != "mkdir" && cmd != "read_dir" && cmd != "read_file" && cmd != "read_text_file" &&
      cmd != "stat")
    return std::nullopt;
  auto path = resolve_in_data_dir(app_data, text_arg(call.args, "path"));
  std::error_code ec;
  if (cmd == "exists") return Json(std::filesystem::exists(path, ec));
  if (cmd == "mkdir") {
    auto options = call.args.value("options", Json::object());
    // Without recursive the parent must exist, and create_directory returns false with no error
    // for a directory already there, hence the "File exists" text supplied by hand.
    if (option(options, "recursive")) create_dirs(path);
    else if (!std::filesystem::create_directory(path, ec) || ec)
      throw AppError::io((ec ? ec.message() : std::string("File exists")) + " (" + path_text(path) + ")");
    return nullptr;
  }
  if (cmd == "read_dir") {
    Json out = Json::array();
    for (auto it = std::filesystem::directory_iterator(path, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      // A separate error code keeps an entry that vanishes during the listing from ending the
      // loop, which watches ec.
      std::error_code e2;
      out.push_back(Json{{"name", path_text(it->path().filename())},
                         {"isDirectory", it->is_directory(e2)},
                         {"isFile", it->is_regular_file(e2)},
                         {"isSymlink", it->is_symlink(e2)}});
    }
    if (ec) throw AppError::io(ec.message() + " (" + path_text(path) + ")");
    return out;
  }
  if (cmd == "stat") return stat_json(path);
  std::string bytes = read_file_or_throw(path);
  if (cmd == "read_text_file") return Json(bytes);
  Json out = Json::array();
  // Unsigned, so that byte 0xFF becomes 255 and not -1.
  for (unsigned char c : bytes) out.push_back(c);
  return out;
}

std::optional<Json> call_path_service(const ServiceCall& call, const std::filesystem::path& app_data) {
  if (call.owner != "path") return std::nullopt;
  const std::string& cmd = call.command;
  if (cmd == "resolve_directory") {
    const Json& dir = call.args.contains("directory") ? call.args["directory"] : Json();
    // The application-data directory, by name or by the number the front end's library uses.
    if ((dir.is_string() && dir.get<std::string>() == "AppData") || (dir.is_number_integer() && dir.get<int>() == 14))
      return Json(path_text(app_data));
    throw AppError::other("unsupported directory " + dir.dump());
  }
  if (cmd == "join" || cmd == "resolve") {
    // An absolute part discards what came before it, as operator/= does: a and b give a/b, but a
    // and /b give /b.
    std::filesystem::path p;
    for (const auto& part : call.args.value("paths", Json::array()))
      if (part.is_string()) p /= part.get<std::string>();
    // Normalising is textual and follows no links: /a, b and ../c become /a/c.
    if (cmd == "resolve") p = std::filesystem::absolute(p).lexically_normal();
    return Json(path_text(p));
  }
  if (cmd == "normalize") return Json(path_text(std::filesystem::path(text_arg(call.args, "path")).lexically_normal()));
  if (cmd == "basename") return Json(path_text(std::filesystem::path(text_arg(call.args, "path")).filename()));
  if (cmd == "dirname") return Json(path_text(std::filesystem::path(text_arg(call.args, "path")).parent_path()));
  if (cmd == "extname") {
    auto ext = std::filesystem::path(text_arg(call.args, "path")).extension().string();
    // The leading dot goes, so a.tar.gz gives gz. An empty extension is returned as it is, since
    // substr(1) would throw on it.
    return Json(ext.empty() ? ext : ext.substr(1));
  }
  if (cmd == "is_absolute") return Json(std::filesystem::path(text_arg(call.args, "path")).is_absolute());
  return std::nullopt;
}

std::optional<Json> call_app_service(const ServiceCall& call, const AppContext& context) {
  if (call.owner != "app") return std::nullopt;
  const std::string& cmd = call.command;
  if (cmd == "name") return Json(context.package.name);
  if (cmd == "version") return Json(context.package.version);
  if (cmd == "identifier") return Json(context.config.identifier);
  if (cmd == "shell_version") return Json(context.config.version);
  if (cmd == "bundle_type") return Json(nullptr);
  return std::nullopt;
}

}  // namespace zelt::desktop
