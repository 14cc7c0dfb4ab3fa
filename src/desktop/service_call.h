#pragma once
// One call of a shell service ("plugin:fs|write_file"): its JSON arguments, and
// for the file writes the raw body with the path and options in headers.
#include <map>
#include <string>

#include "core/json.h"

namespace zelt::desktop {

inline constexpr const char* kPathHeader = "Zelt-Path";
inline constexpr const char* kOptionsHeader = "Zelt-Options";

struct ServiceCall {
  std::string owner;    // "fs"
  std::string command;  // "write_file"
  Json args = Json::object();
  std::string body;     // raw bytes of a file write
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

}  // namespace zelt::desktop
