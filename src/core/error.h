#pragma once
// The one error type of every command: a kind and a message, shown to the user
// as one sentence.
#include <exception>
#include <string>
#include <system_error>

#include "core/json.h"

namespace zelt {

class AppError : public std::exception {
 public:
  // Declaration order is part of the contract (debug names, matching).
  enum class Kind { Database, Io, Http, Json, Keyring, Ai, NotFound, Other };

  AppError(Kind kind, std::string message, int sqlite_code = 0, int sqlite_extended = 0);

  static AppError database(std::string message, int code = 1, int extended = 1);
  static AppError io(std::string message);
  static AppError http(std::string message);
  static AppError json(std::string message);
  static AppError keyring(std::string message);
  static AppError ai(std::string message);
  static AppError not_found(std::string message);
  static AppError other(std::string message);
  // An I/O error from an errno value, with the system's message.
  static AppError io_errno(int err);
  // The same from an error code, with its message and value.
  static AppError io_error_code(const std::error_code& ec);

  Kind kind() const { return kind_; }
  // The carried message, without the kind's prefix.
  const std::string& message() const { return message_; }
  int sqlite_code() const { return sqlite_code_; }
  int sqlite_extended() const { return sqlite_extended_; }

  // "Database error: {}", …; Other is the text alone.
  std::string display() const;
  // The front end's rejection value: a JSON string of the display text.
  Json to_json() const;
  // For logs: "Database(…)".
  std::string debug() const;

  const char* what() const noexcept override { return display_.c_str(); }

 private:
  Kind kind_;
  std::string message_;
  std::string display_;
  int sqlite_code_;
  int sqlite_extended_;
};

const char* kind_name(AppError::Kind kind);

// Turns whatever a body threw into the AppError the user sees: an AppError unchanged,
// any other exception as Other with its own text.
AppError to_app_error(std::exception_ptr error);

}  // namespace zelt
