#include "sync/tree/metadata_files.h"

#include <fmt/format.h>

#include "core/json.h"
#include "sync/tables/file_names.h"

namespace zelt::sync {

std::string member_file_path(std::string_view user_id) {
  return fmt::format("members/{}.json", sanitize_file_name(user_id));
}

std::string_view readme_text() {
  return "# Zelt sync\n"
         "\n"
         "This folder is written and read by Zelt (zelt.dev). It holds an\n"
         "engineer's knowledge base, cases, chats, uploaded documents and workspace\n"
         "files in readable form.\n"
         "\n"
         "Treat it as confidential engineering knowledge: keep the repository\n"
         "private and do not publish it. Do not edit these files by hand; Zelt\n"
         "merges them itself.\n";
}

std::string write_manifest_json(const Manifest& m) {
  Json counts = Json::object();
  for (const auto& [name, count] : m.counts) counts[name] = count;
  Json out = Json::object();
  out["format"] = m.format;
  out["app_version"] = m.app_version;
  out["org_id"] = m.org_id;
  out["machine"] = m.machine.to_json();
  out["exported_at"] = m.exported_at;
  out["counts"] = std::move(counts);
  return dump_pretty(out);
}

std::string write_name_json(const NameFile& n) {
  Json out = Json::object();
  out["name"] = n.name;
  out["changed_at"] = n.changed_at;
  return dump_pretty(out);
}

std::string write_space_json(const SpaceFile& s) {
  Json out = Json::object();
  out["format"] = s.format;
  out["space_id"] = s.space_id;
  out["name"] = s.name;
  out["created_by"] = s.created_by;
  out["created_at"] = s.created_at;
  return dump_pretty(out);
}

std::string write_member_json(const MemberFile& m) {
  Json out = Json::object();
  out["user_id"] = m.user_id;
  out["display_name"] = m.display_name;
  out["role"] = m.role;
  out["status"] = m.status;
  out["joined_at"] = m.joined_at;
  out["updated_at"] = m.updated_at;
  if (m.github) out["github"] = *m.github;
  if (m.left_at) out["left_at"] = *m.left_at;
  return dump_pretty(out);
}

Manifest parse_manifest_json(std::string_view text) { return decode::decode_text<Manifest>(text); }
NameFile parse_name_json(std::string_view text) { return decode::decode_text<NameFile>(text); }
SpaceFile parse_space_json(std::string_view text) { return decode::decode_text<SpaceFile>(text); }
MemberFile parse_member_json(std::string_view text) { return decode::decode_text<MemberFile>(text); }

}  // namespace zelt::sync
