#pragma once
// The files at the top of a sync tree that describe the space as a whole: the
// manifest (what wrote the tree, when, and counts), the README for people who
// open the folder, and for team spaces the name file, the space file and one
// member file per member. Written byte-stable (two-blank indent, fixed member
// order, no final line break); read strictly (a member given twice, a missing
// member or a value of the wrong type is refused with json::ParseError, whose
// message ends " at line L column C"; other members are ignored).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/decode.h"
#include "sync/space/machine_identity.h"

namespace zelt::sync {

inline constexpr std::string_view kManifestFile = "manifest.json";
inline constexpr std::string_view kReadmeFile = "README.md";
inline constexpr std::string_view kNameFile = "name.json";
inline constexpr std::string_view kSpaceFile = "space.json";

// Tree formats: 1 a personal space, 2 a team space, 3 a tree that carries
// restores (never lowered again). Readers refuse kFirstUnknownFormat and above.
inline constexpr std::uint32_t kPersonalFormat = 1;
inline constexpr std::uint32_t kTeamFormat = 2;
inline constexpr std::uint32_t kRestoresFormat = 3;
inline constexpr std::uint32_t kFirstUnknownFormat = 4;

struct Manifest {
  std::uint32_t format = kPersonalFormat;
  std::string app_version;
  std::string org_id;
  MachineIdentity machine;
  std::string exported_at;
  // attachments, documents, figures, records, tombstones, workspace_files; kept
  // (and written) in ascending name order.
  std::map<std::string, std::uint64_t> counts;
  ZELT_RECORD(Manifest, ZELT_FIELD(format), ZELT_FIELD(app_version), ZELT_FIELD(org_id), ZELT_FIELD(machine),
              ZELT_FIELD(exported_at), ZELT_FIELD(counts))
};

// The longest team-space name taken from a tree, in code points; a longer one
// is cut.
inline constexpr std::size_t kSpaceNameMaxCharacters = 80;

// name.json: the team space's name and when it last changed.
struct NameFile {
  std::string name;
  std::string changed_at;
  ZELT_RECORD(NameFile, ZELT_FIELD(name), ZELT_FIELD(changed_at))
};

// space.json: the team space's identity, written once per tree.
struct SpaceFile {
  std::uint32_t format = 1;
  std::string space_id;
  std::string name;
  std::string created_by;  // the earliest owner's user id, or empty
  std::string created_at;
  ZELT_RECORD(SpaceFile, ZELT_FIELD(format), ZELT_FIELD(space_id), ZELT_FIELD(name), ZELT_FIELD(created_by),
              ZELT_FIELD(created_at))
};

// members/<user id>.json: one member of a team space. `github` and `left_at`
// are written only when set.
struct MemberFile {
  std::string user_id;
  std::string display_name;
  std::string role;
  std::string status;
  std::string joined_at;
  std::string updated_at;
  std::optional<std::string> github;
  std::optional<std::string> left_at;
  ZELT_RECORD(MemberFile, ZELT_FIELD(user_id), ZELT_FIELD(display_name), ZELT_FIELD(role), ZELT_FIELD(status),
              ZELT_FIELD(joined_at), ZELT_FIELD(updated_at), ZELT_FIELD(github), ZELT_FIELD(left_at))
};

// "members/" + sanitize_file_name(user id) + ".json"
std::string member_file_path(std::string_view user_id);

// The README's fixed text (every line ends with a line break).
std::string_view readme_text();

std::string write_manifest_json(const Manifest& manifest);
std::string write_name_json(const NameFile& name);
std::string write_space_json(const SpaceFile& space);
std::string write_member_json(const MemberFile& member);

Manifest parse_manifest_json(std::string_view text);
NameFile parse_name_json(std::string_view text);
SpaceFile parse_space_json(std::string_view text);
MemberFile parse_member_json(std::string_view text);

}  // namespace zelt::sync
