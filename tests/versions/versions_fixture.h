#pragma once
// A signed-in space with the helpers the version tests share: a local copy
// stored directly, and the space repository made with libgit2 in its sync
// folder.
#include <memory>
#include <string>

#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "support/git_repository.h"
#include "versions/file_versions.h"

namespace zelt::testing {

// A team space the signed-in person has no role in.
inline constexpr const char* kForeignTeam = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";

struct VersionsFixture : SignedInFixture {
  void SetUp() override {
    SignedInFixture::SetUp();
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + std::string(kForeignTeam) +
        "', 'Other', 'other', 'team');");
  }

  // The personal space's repository, made on first use.
  TestRepository& repo() {
    if (!repo_) repo_ = std::make_unique<TestRepository>(t.data_dir / "sync" / "repo");
    return *repo_;
  }

  // A local copy of a file of the space; its id.
  std::string keep_file_copy(const std::string& space, const std::string& path, const std::string& text,
                             const std::string& reason = "agent") {
    db::with_database(t->database(), [&](db::Connection& c) {
      versions::snapshot_file_version(c, *t.clock, space, path, text, reason);
    });
    return *query_text("SELECT id FROM versions WHERE org_id = ?1 AND path = ?2 ORDER BY rowid DESC LIMIT 1",
                       {db::Value(space), db::Value(path)});
  }

  std::filesystem::path workspace(const std::string& space = kPersonal) { return t.data_dir / "workspace" / space; }

 private:
  std::unique_ptr<TestRepository> repo_;
};

}  // namespace zelt::testing
