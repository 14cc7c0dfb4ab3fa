#include "commands/python/lock_packages.h"

#include <algorithm>
#include <set>

#include "commands/python/runtime_file_name.h"
#include "commands/python/runtime_version.h"
#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::python {

namespace {

std::string text_member(const Json& entry, const char* key) {
  if (!entry.is_object()) return {};
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LockFileEntry read_lock_entry(const Json& packages, const std::string& package) {
  auto it = packages.find(package);
  const Json entry = it == packages.end() ? Json() : *it;
  LockFileEntry out{text_member(entry, "file_name"), ascii_lower(text_member(entry, "sha256"))};
  // Only the length is checked: a digest that is not hexadecimal cannot match
  // and fails the file's fetch.
  if (!is_runtime_file_name(out.file_name) || out.sha256.size() != 64)
    throw AppError::other("the lock file entry for " + package + " is not usable");
  return out;
}

std::vector<LockFileEntry> resolve_lock_packages(const Json& lock) {
  if (!lock.is_object() || !lock.contains("packages") || !lock["packages"].is_object())
    throw AppError::other("the lock file has no packages");
  const Json& packages = lock["packages"];
  // Depth first: the name pushed last is taken next; each is visited once, so
  // cycles and shared dependencies end.
  std::vector<std::string> stack(RUNTIME_ROOT_PACKAGES.begin(), RUNTIME_ROOT_PACKAGES.end());
  std::set<std::string> visited;
  while (!stack.empty()) {
    std::string name = std::move(stack.back());
    stack.pop_back();
    if (visited.count(name)) continue;
    auto it = packages.find(name);
    if (it == packages.end()) throw AppError::other("the lock file has no package " + name);
    if (it->is_object()) {
      auto depends = it->find("depends");
      if (depends != it->end() && depends->is_array())
        for (const Json& d : *depends)
          if (d.is_string()) stack.push_back(d.get<std::string>());
    }
    visited.insert(std::move(name));
  }
  // std::set of std::string already holds the names in ascending byte order.
  std::vector<LockFileEntry> entries;
  entries.reserve(visited.size());
  for (const std::string& name : visited) entries.push_back(read_lock_entry(packages, name));
  return entries;
}

}  // namespace zelt::python
