/*
 * Looks up documents by file hash with sync_find_document_by_hash, which answers a local match
 * from the database and remote matches from record files in a sync repository. SetUp puts one
 * document into the personal space and one into the team space. The tests then write record and
 * machine files into the repository folders by hand, as other machines would have left them, and
 * check which are found and under which machine name.
 */
#include <gtest/gtest.h>

#include "commands/signed_in_fixture.h"
#include "core/files.h"
#include "sync/space/machine_identity.h"
#include "sync/tree/record_files.h"

namespace zelt {
namespace {

using testing::kPersonal;
using testing::kTeam;

// It contains letters, which the check with capitals further down needs: a hash of digits alone
// would not change.
constexpr const char* kHash = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

struct FindDocumentTest : testing::SignedInFixture {
  std::string this_machine;

  void SetUp() override {
    // The base fixture has to run first, because the machine identity and both inserts use the
    // core it prepares.
    SignedInFixture::SetUp();
    // The test needs this id to write a record that counts as this machine's own.
    this_machine = sync::load_machine_identity(*t, t.data_dir).id;
    add_document("doc-here", kPersonal, kHash, "Pump manual");
    add_document("doc-team", kTeam, "team-hash", "Team manual");
  }

  void add_document(const std::string& id, const std::string& space, const std::string& hash,
                    const std::string& name) {
    // The placeholders take id, space, name and hash, so name and hash are bound in the opposite
    // order to the function's parameters.
    run("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, "
        "file_hash) VALUES (?1, ?2, 'f.pdf', ?3, 'application/pdf', 'f.pdf', 1, 'user-1', ?4)",
        {db::Value(id), db::Value(space), db::Value(name), db::Value(hash)});
  }

  // A record file of kb_documents written by `machine` into the repository.
  static void write_record(const std::filesystem::path& repo, const std::string& id, const std::string& machine,
                           const Json& row) {
    const auto file = repo / sync::record_file_path("kb_documents", id);
    create_dirs(file.parent_path());
    write_file_atomic(file, sync::write_record_json(sync::Record{"kb_documents", id, std::nullopt, machine, row}));
  }
  // File name and text are separate arguments, so a test can store a machine under a name that
  // differs from its id, or store broken JSON.
  static void write_machine(const std::filesystem::path& repo, const std::string& file, const std::string& text) {
    create_dirs(repo / "machines");
    write_file_atomic(repo / "machines" / file, text);
  }

  Json find(const Json& args) { return ok("sync_find_document_by_hash", args); }
};

TEST_F(FindDocumentTest, FindsTheDocumentHereAndInThePersonalRepository) {
  const auto repo = t.data_dir / "sync/repo";
  write_record(repo, "doc-laptop", "m-laptop", {{"file_hash", kHash}, {"original_name", "Pump, laptop"}});
  write_record(repo, "doc-unknown", "m-unknown", {{"file_hash", kHash}});
  // This record has the right hash but comes from this machine, so it must not appear among the
  // remote matches.
  write_record(repo, "doc-mine", this_machine, {{"file_hash", kHash}, {"original_name", "Mine"}});
  write_record(repo, "doc-other", "m-laptop", {{"file_hash", "something else"}});
  write_machine(repo, "m-laptop.json", R"({"id":"m-laptop","name":"Old name"})");
  // Two files give the id m-laptop, and the answer below has the name from this one. The id inside
  // the file links it to the record, not the file name.
  write_machine(repo, "m-laptop2.json", R"({"id":"m-laptop","name":"Laptop"})");
  // This and the half-written record below are not valid JSON; the search has to pass over them
  // and still answer.
  write_machine(repo, "broken.json", "{");
  create_dirs(repo / "records/kb_documents");
  write_file_atomic(repo / "records/kb_documents/half.json", "{\"table\":");

  // White space around the hash is dropped before the comparison.
  Json found = find({{"hash", std::string("  ") + kHash + "\n"}});
  EXPECT_EQ(dump_compact(found["local"]),
            R"({"document_id":"doc-here","original_name":"Pump manual","machine_id":"","machine_name":null})");
  ASSERT_EQ(found["remote"].size(), 2u) << found;
  // The order of the remote matches is not fixed, so the two are told apart by their document id.
  Json laptop = found["remote"][0]["document_id"] == "doc-laptop" ? found["remote"][0] : found["remote"][1];
  Json unknown = found["remote"][0]["document_id"] == "doc-laptop" ? found["remote"][1] : found["remote"][0];
  EXPECT_EQ(dump_compact(laptop),
            R"({"document_id":"doc-laptop","original_name":"Pump, laptop","machine_id":"m-laptop",)"
            R"("machine_name":"Laptop"})");
  // A record without original_name gives an empty name, and a machine that no file describes gives
  // null.
  EXPECT_EQ(dump_compact(unknown),
            R"({"document_id":"doc-unknown","original_name":"","machine_id":"m-unknown","machine_name":null})");

  // The hash is compared as given: another letter case finds nothing.
  std::string upper = kHash;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(dump_compact(find({{"hash", upper}})), R"({"local":null,"remote":[]})");
  // A blank hash is refused by the command itself, while an absent one fails earlier, when the
  // arguments are read.
  EXPECT_EQ(error("sync_find_document_by_hash", {{"hash", "   "}}), "hash is required");
  EXPECT_NE(error("sync_find_document_by_hash", Json::object()).find("missing field `hash`"), std::string::npos);
}

TEST_F(FindDocumentTest, FindsTheDocumentInAnotherSpaceAndItsRepository) {
  // Spaces other than the personal one keep their repository under sync/spaces/<id>/repo; the
  // personal one is sync/repo.
  const auto team_repo = t.data_dir / "sync/spaces" / kTeam / "repo";
  write_record(team_repo, "doc-colleague", "m-colleague", {{"file_hash", "team-hash"}, {"original_name", "Theirs"}});
  write_machine(team_repo, "m-colleague.json", R"({"id":"m-colleague","name":"Colleague","app_version":"0.3.4"})");

  Json in_team = find({{"hash", "team-hash"}, {"org_id", kTeam}});
  EXPECT_EQ(in_team["local"]["document_id"], "doc-team");
  ASSERT_EQ(in_team["remote"].size(), 1u);
  EXPECT_EQ(in_team["remote"][0]["machine_name"], "Colleague");

  // The personal space's filter does not see the team's document; its
  // repository has none.
  EXPECT_EQ(dump_compact(find({{"hash", "team-hash"}, {"org_id", kPersonal}})), R"({"local":null,"remote":[]})");
  // Without a space every space here counts.
  EXPECT_EQ(find({{"hash", "team-hash"}, {"org_id", ""}})["local"]["document_id"], "doc-team");
  // A space that is not the person's: its repository is not searched, and its
  // id still filters the local search.
  EXPECT_EQ(dump_compact(find({{"hash", "team-hash"}, {"org_id", "not-mine"}})), R"({"local":null,"remote":[]})");
}

}  // namespace
}  // namespace zelt
