/*
 * Builds the application's error values and turns foreign exceptions into them. The named
 * factories all end in the one constructor, which composes the prefixed display text once; `what`,
 * `display` and `to_json` then give that text, while `debug` is put together from the kind's name
 * and the bare message. `to_app_error` is the way in for whatever else was thrown.
 */
#include "core/error.h"

#include <cstring>
#include <filesystem>
#include <new>

namespace zelt {

namespace {
std::string prefix_for(AppError::Kind kind) {
  switch (kind) {
    case AppError::Kind::Database: return "Database error: ";
    case AppError::Kind::Io: return "IO error: ";
    case AppError::Kind::Http: return "HTTP error: ";
    case AppError::Kind::Json: return "JSON error: ";
    case AppError::Kind::Keyring: return "Keyring error: ";
    case AppError::Kind::Ai: return "AI error: ";
    case AppError::Kind::NotFound: return "Not found: ";
    case AppError::Kind::Other: return "";
  }
  // Reached only by a value outside the enumerators. A new kind needs a case both here and in
  // `kind_name`.
  return "";
}
}  // namespace

// `display_` reads `message_` after the move into it, which works because members are initialized
// in declaration order; keep `message_` before `display_` in the class.
AppError::AppError(Kind kind, std::string message, int sqlite_code, int sqlite_extended)
    : kind_(kind),
      message_(std::move(message)),
      display_(prefix_for(kind) + message_),
      sqlite_code_(sqlite_code),
      sqlite_extended_(sqlite_extended) {}

AppError AppError::database(std::string m, int code, int extended) {
  return AppError(Kind::Database, std::move(m), code, extended);
}
AppError AppError::io(std::string m) { return AppError(Kind::Io, std::move(m)); }
AppError AppError::http(std::string m) { return AppError(Kind::Http, std::move(m)); }
AppError AppError::json(std::string m) { return AppError(Kind::Json, std::move(m)); }
AppError AppError::keyring(std::string m) { return AppError(Kind::Keyring, std::move(m)); }
AppError AppError::ai(std::string m) { return AppError(Kind::Ai, std::move(m)); }
AppError AppError::not_found(std::string m) { return AppError(Kind::NotFound, std::move(m)); }
AppError AppError::other(std::string m) { return AppError(Kind::Other, std::move(m)); }

// Takes the number as an argument, so the caller must read errno before another call can change
// it. On Linux, 2 gives "IO error: No such file or directory (os error 2)" as display text.
AppError AppError::io_errno(int err) {
  return io(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
}

AppError AppError::io_error_code(const std::error_code& ec) {
  return io(ec.message() + " (os error " + std::to_string(ec.value()) + ")");
}

std::string AppError::display() const { return display_; }

Json AppError::to_json() const { return Json(display_); }

// For example, `ai("no model")` gives "Ai(no model)", without the display prefix.
std::string AppError::debug() const {
  return std::string(kind_name(kind_)) + "(" + message_ + ")";
}

const char* kind_name(AppError::Kind kind) {
  switch (kind) {
    case AppError::Kind::Database: return "Database";
    case AppError::Kind::Io: return "Io";
    case AppError::Kind::Http: return "Http";
    case AppError::Kind::Json: return "Json";
    case AppError::Kind::Keyring: return "Keyring";
    case AppError::Kind::Ai: return "Ai";
    case AppError::Kind::NotFound: return "NotFound";
    case AppError::Kind::Other: return "Other";
  }
  return "Other";
}

// Rethrows the exception to sort it by type, so `error` must not be null. The handlers run from
// specific to general: the std::exception one would catch all the named types above it if it came
// first.
AppError to_app_error(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& e) {
    return e;
  } catch (const std::filesystem::filesystem_error& e) {
    // Built from the code alone, so the paths that the exception's own text may carry are left
    // out.
    return AppError::io_error_code(e.code());
  } catch (const Json::exception& e) {
    return AppError::json(e.what());
  } catch (const std::bad_alloc&) {
    // A fixed sentence in place of the library's own text for a failed allocation.
    return AppError::other("out of memory");
  } catch (const std::exception& e) {
    return AppError::other(e.what());
  } catch (...) {
    return AppError::other("unknown failure");
  }
}

}  // namespace zelt
