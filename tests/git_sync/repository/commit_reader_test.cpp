/*
 * Reads a teammate's files straight out of a fetched commit, with no merge or checkout before it.
 * The one test pushes two plain files and a symbolic link, fetches the tip and puts the same paths
 * to a commit reader and to a base reader built on that commit. The two plain files must come back
 * byte for byte, while the link must be absent whichever way it is asked for.
 */
#include <gtest/gtest.h>

#include <istream>
#include <iterator>

#include "git_sync/repository/commit_reader.h"
#include "git_sync/repository_fixture.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::RepositoryPair;

TEST(CommitReader, ListsAndReadsTheFilesOfACommitButNoLinkOfATeammatesTree) {
  RepositoryPair pair({{"manifest.json", "{\"format\":3}"}, {"records/kb_nodes/A.json", "{\"id\":\"A\"}"}});
  pair.other.commit_link("records/kb_nodes/L.json", "/etc/passwd");
  pair.other.push();
  auto& local = pair.local;
  const auto tip = local.fetch();
  ASSERT_TRUE(tip);

  const auto reader = open_commit_reader(local.workdir, *tip);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->list("records/"), std::vector<std::string>{"records/kb_nodes/A.json"});
  EXPECT_EQ(reader->list(""), (std::vector<std::string>{"manifest.json", "records/kb_nodes/A.json"}));
  EXPECT_EQ(reader->read("manifest.json"), "{\"format\":3}");
  EXPECT_THROW(reader->read("records/kb_nodes/L.json"), AppError) << "a link is no file to read";
  EXPECT_THROW(reader->read("records/kb_nodes/none.json"), AppError);
  const auto stream = reader->open("records/kb_nodes/A.json");
  ASSERT_TRUE(stream);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), "{\"id\":\"A\"}");
  EXPECT_FALSE(reader->open("records/kb_nodes/L.json"));

  // The base reader answers a link with an empty result, where read() above throws for the same
  // path.
  const auto base = as_base_reader(std::make_shared<CommitReader>(std::move(*open_import_base(local.workdir, *tip))));
  EXPECT_EQ(base("records/kb_nodes/A.json"), "{\"id\":\"A\"}");
  EXPECT_FALSE(base("records/kb_nodes/L.json"));

  git_oid missing;
  git_oid_fromstr(&missing, "0123456789012345678901234567890123456789");
  // An id that names no object and a folder that holds no repository both give an empty result,
  // not an exception.
  EXPECT_FALSE(open_commit_reader(local.workdir, missing));
  EXPECT_FALSE(open_commit_reader(pair.tmp / "nowhere", *tip));
}

}  // namespace
}  // namespace zelt
