#pragma once
// Team A, left by the signed-in person (org-1) on this computer, with its data
// still here: rows of every synced table, a document's file and figures, a
// workspace file, a sync folder connected to a GitHub repository with both
// sign-ins in the keychain, a chat the person made in it and a sync status.
// Beside it a sentinel tree outside the data directory that no removal may
// reach.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/files.h"
#include "core/time.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/sync_states.h"
#include "team/leaving_marker.h"
#include "team/purge_fixture.h"

namespace zelt::team::testing_left {

using testing_purge::kTeamA;
using testing_purge::kTeamB;

inline constexpr const char* kOwnId = "org-1";
inline constexpr const char* kTeamARemote = "https://github.com/team/notes";
inline constexpr const char* kTeamBRemote = "https://github.com/team/other";

namespace fs = std::filesystem;

inline void put_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every regular file below a folder with its bytes, links as "-> target".
inline std::map<std::string, std::string> tree_listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto rel = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = read_file_or_throw(it->path());
    else
      out[rel + "/"] = "";
  }
  return out;
}

struct LeftSpaceData : testing_purge::PurgeDb {
  LeftSpaceData() {
    data = t.data_dir;
    outside = t.root->path() / "outside";
    put_file(outside / "x.pdf", "outside pdf");
    put_file(outside / "deep/keep.txt", "keep me");
    sentinel = tree_listing(outside);

    add_team_a_rows();
    sql("UPDATE kb_documents SET file_path = '" + (data / "documents/a.pdf").string() + "' WHERE id = 'doc-a';");
    sql(std::string("INSERT INTO space_members (space_id, user_id, role, status, updated_at, left_at) VALUES ('") +
        kTeamA + "', 'org-1', 'member', 'removed', '2026-01-05T00:00:00.000Z', '2026-01-05T00:00:00.000Z');");
    sql(std::string("INSERT INTO chat_sessions (id, user_id, org_id, space_id) VALUES ('own-chat', 'user-1', 'org-1', '") +
        kTeamA + "');");
    put_file(data / "documents/a.pdf", "pdf bytes");
    put_file(data / "figures/doc-a/page-1.png", "png");
    put_file(workspace() / "notes/a.md", "# A");
    git_sync::save_git_config(sync_dir(), test_config(kTeamARemote));
    put_file(sync_dir() / "repo/manifest.json", "{}");
    git_sync::write_keychain_secret(*t, typed_key(), "typed-secret");
    git_sync::write_keychain_secret(*t, stored_key(), "stored-secret");
    sync::set_context_org(*t, std::string(kOwnId));
    sync::lock_sync_states(*t)->entry(kTeamA).retry_now = true;
  }

  static git_sync::GitConfig test_config(const std::string& remote) {
    git_sync::GitConfig config;
    config.remote = remote;
    config.transport = "https";
    config.branch = "main";
    config.author_name = "Zelt on Lab";
    config.author_email = "lab@sync.zelt.invalid";
    config.connected_at = "2026-03-01T09:00:00.000Z";
    config.host_kind = "github";
    return config;
  }

  fs::path workspace() const { return data / "workspace" / kTeamA; }
  fs::path sync_dir() const { return git_sync::team_sync_root(data) / kTeamA; }
  std::string typed_key() { return *git_sync::derive_typed_token_key(kTeamARemote, t->config().hosts); }
  std::string stored_key() { return git_sync::derive_stored_sign_in_key(*t, kTeamARemote); }
  bool has_secret(const std::string& key) { return git_sync::has_keychain_secret(*t, key); }
  bool has_sync_state() { return sync::lock_sync_states(*t)->entries.contains(kTeamA); }

  // The person's leaving marker, written `age` before the core's now.
  void leaving_marker(std::chrono::hours age, std::optional<std::string> person = std::string(kOwnId)) {
    fs::create_directories(sync_dir());
    write_leaving_marker(sync_dir() / kLeavingMarker,
                         LeavingMarker{format_iso_millis(t->clock().now() - age), std::move(person)});
  }
  // Another account of this computer, still an active member.
  void other_account_active() {
    sql(std::string("INSERT INTO space_members (space_id, user_id, role, status) VALUES ('") + kTeamA +
        "', 'user-2', 'member', 'active');");
  }

  // Notes what lies outside now, for outside_intact to compare with.
  void take_sentinel() { sentinel = tree_listing(outside); }
  bool outside_intact() const { return tree_listing(outside) == sentinel; }

  fs::path data;
  fs::path outside;
  std::map<std::string, std::string> sentinel;
};

}  // namespace zelt::team::testing_left
