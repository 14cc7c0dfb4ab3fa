#pragma once
// A signed-in core with a workspace and a scripted embedder, and what the index
// tests read back: the index rows of a space and the update's answer.
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_embedder.h"
#include "workspace/workspace_fixture.h"

namespace zelt::testing {

struct IndexRow {
  std::string id;
  std::string path;
  std::int64_t chunk_index = 0;
  std::string heading;
  std::string text;
  bool embedded = false;
};

struct IndexFixture : WorkspaceFixture {
  std::shared_ptr<ScriptedEmbedder> embedder;

  void SetUp() override {
    WorkspaceFixture::SetUp();
    embedder = install_scripted_embedder(*t.core);
  }

  // A note of the space org-1.
  void note(const std::string& path, const std::string& text) { put(std::string(kPersonal) + "/" + path, text); }

  Json update(const Json& args) { return ok("workspace_index_update", args); }
  Json update_space(const std::string& org = kPersonal) { return update(Json{{"org_id", org}}); }
  Json update_paths(const std::vector<std::string>& paths, const std::string& org = kPersonal) {
    return update(Json{{"org_id", org}, {"paths", paths}});
  }
  static Json counts(std::uint64_t files, std::uint64_t chunks, std::uint64_t removed) {
    return Json{{"files", files}, {"chunks", chunks}, {"removed", removed}};
  }

  // The space's rows by path and chunk index.
  std::vector<IndexRow> rows(const std::string& org = kPersonal) {
    std::vector<IndexRow> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(
          "SELECT id, path, chunk_index, heading, text, embedding IS NOT NULL FROM workspace_chunks WHERE org_id = ?1 "
          "ORDER BY path, chunk_index",
          {db::Value(org)}, [&](db::Statement& s) {
            out.push_back(IndexRow{s.text(0), s.text(1), s.integer(2), s.text(3), s.text(4), s.integer(5) != 0});
          });
    });
    return out;
  }
  std::vector<std::string> indexed_paths(const std::string& org = kPersonal) {
    std::vector<std::string> out;
    for (const auto& row : rows(org))
      if (out.empty() || out.back() != row.path) out.push_back(row.path);
    return out;
  }
};

}  // namespace zelt::testing
