/*
 * Drives fetch, pull and push over HTTPS against local servers and checks either the commits that
 * arrive or the exact words of the error. A test usually serves a bare repository from a temporary
 * folder, points a LocalRepository at the server's URL, and uses error_of to turn a thrown
 * AppError into text. The server's own counters then show whether the token was sent. SilentPort
 * plays peers that fail before git is spoken at all. The final test carries a refused push on
 * through fetch, merge and a second push.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "git_sync/remote/git_stream.h"
#include "git_sync/remote/https_fixture.h"
#include "git_sync/remote/push.h"
#include "sync/space/database_runner.h"

namespace zelt {
namespace {

using namespace git_sync;
using testing::error_of;
using testing::GitHttpsServer;
using testing::HttpsRepositories;
using testing::kGitToken;
using testing::LocalRepository;
using testing::SilentPort;
using testing::TempDir;
using testing::make_bare_repository;

// Only the fixed beginnings of these sentences are compared; what follows the bracket is detail
// that can differ from one run to the next.
constexpr const char* kCertificateSentence = "The server's certificate was rejected (";
constexpr const char* kUnreachable = "Could not reach the repository (";

TEST(GitOverHttps, CommitsTravelWithTheTokenToTheServerAndReachAnotherComputer) {
  HttpsRepositories r;
  // Taken before the pull, because the counter may already have been raised by earlier tests in
  // the same process; only the increase counts.
  const auto opened = git_streams_opened();
  ASSERT_EQ(r.local->pull(std::string(kGitToken), r.network).merged, "fast-forward");
  EXPECT_GT(git_streams_opened(), opened) << "libgit2's TLS runs over our own socket stream";
  r.local->write("records/kb_nodes/B.json", "{\"id\":\"B\"}");
  ASSERT_TRUE(r.local->commit());
  push_branch(r.local->repo.get(), r.local->config, std::string(kGitToken), r.network);
  // The bare repository is asked directly through git, so the push is confirmed without relying on
  // the client. The added newline matches the one git prints after the id.
  EXPECT_EQ(testing::run_git(r.origin, {"rev-parse", "main"}), r.local->head() + "\n");

  // A second working copy stands for the other computer: it gets B.json only if the push really
  // delivered the commit and its files.
  const LocalRepository second(r.tmp / "second", r.server.url("team/space.git"));
  ASSERT_EQ(second.pull(std::string(kGitToken), r.network).merged, "fast-forward");
  EXPECT_EQ(second.read("records/kb_nodes/B.json"), "{\"id\":\"B\"}");
  EXPECT_EQ(second.head(), r.local->head());
}

TEST(GitOverHttps, ServerAnswersBecomeTheirSentences) {
  struct Case {
    int status;
    const char* begins;
  };
  const std::vector<Case> cases = {
      {403, "The repository refused the credentials ("},
      {404, "No access to the repository: the repository was not found ("},
      {500, kUnreachable},
      {401, "The repository rejected the stored sign-in."},
  };
  HttpsRepositories r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    r.server.answer_status(c.status);
    // The fetch inside the message runs only when the check fails, so a passing case contacts the
    // server through one fetch.
    EXPECT_TRUE(error_of([&] { r.fetch(); }).starts_with(c.begins)) << error_of([&] { r.fetch(); });
  }
}

TEST(GitOverHttps, ATokenTheServerRefusesIsOfferedTwiceThenTheSignInCountsAsRejected) {
  HttpsRepositories r;
  r.server.answer_status(401);
  EXPECT_EQ(error_of([&] { r.fetch(); }), "The repository rejected the stored sign-in.");
  // The count proves that the retries end: libgit2 asks for credentials again after a 401, and
  // offering the same token without a limit would go on for as long as the server refuses it.
  EXPECT_EQ(r.server.authorized_requests(), 2);
}

TEST(GitOverHttps, WithoutATokenNoCredentialsAreOffered) {
  HttpsRepositories r;
  // The error comes from this side when credentials are asked for, and the zero count below
  // confirms that no request carried any.
  EXPECT_EQ(error_of([&] { r.fetch(std::nullopt); }), "no credentials available for this remote");
  EXPECT_EQ(r.server.authorized_requests(), 0);
}

TEST(GitOverHttps, AUserNameOfBlanksSignsInAsGit) {
  HttpsRepositories r;
  // Spaces and a tab are not an empty string, so a plain check for emptiness would send the blanks
  // as the user name.
  r.local->config.username = "  \t ";
  ASSERT_TRUE(r.fetch());
  const auto users = r.server.basic_users();
  // Without this check the loop below would pass even if no request had carried a user name.
  ASSERT_FALSE(users.empty());
  for (const auto& user : users) EXPECT_EQ(user, "git");
}

TEST(GitOverHttps, AnUntrustedCertificateGetsTheCertificateSentence) {
  TempDir tmp;
  // A certificate that signed itself for the right names: no authority vouches for it.
  const std::string made = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                           "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:127.0.0.1 -keyout '" +
                           (tmp / "self.key").string() + "' -out '" + (tmp / "self.pem").string() + "' 2>/dev/null";
  // The test needs the openssl command; if it is absent or fails, the test stops here rather than
  // starting a server without a certificate.
  ASSERT_EQ(std::system(made.c_str()), 0);
  make_bare_repository(tmp / "served", "space.git");
  GitHttpsServer server(GitHttpsServer::Options{
      .root = tmp / "served", .token = kGitToken, .cert_file = tmp / "self.pem", .key_file = tmp / "self.key"});
  // The names in the certificate match this address, which leaves the missing authority as the
  // only reason to refuse it.
  const LocalRepository local(tmp / "sync", server.url("space.git"));
  EXPECT_TRUE(error_of([&] { local.fetch(std::string(kGitToken), testing::test_git_network()); })
                  .starts_with(kCertificateSentence));
}

// A git server reached by its address, as fab and lab networks often reach
// theirs: the certificate names the address as an IP entry, with or without a
// DNS entry beside it, for IPv4 and IPv6. Fetch and push both go through, and
// only against the authority the user configured.
struct AddressCase {
  // Also becomes the test's name, so two cases must still differ once blanks and punctuation are
  // removed.
  const char* story;
  const char* address;
  // A function rather than its result, so registering the cases makes no certificate; the call
  // happens when the test runs.
  const testing::TestCertificates& (*certificate)();
};

class GitServerByAddress : public ::testing::TestWithParam<AddressCase> {};

// Runs the whole round trip for one address and certificate: pull the seed's commit, push a new
// one back, then try the same server without the test authority. The last step shows that the
// earlier success depended on the configured authority and not on checks being off.
TEST_P(GitServerByAddress, FetchesAndPushesWithTheCertificatesIpEntry) {
  const AddressCase& c = GetParam();
  TempDir tmp;
  const auto bare = make_bare_repository(tmp / "served", "space.git");
  testing::GitClone seed(bare.string(), tmp / "seed");
  seed.commit({{"manifest.json", "{}"}}, "Zelt sync from Other laptop: first");
  seed.push();
  const auto& pair = c.certificate();
  GitHttpsServer server(GitHttpsServer::Options{.root = tmp / "served",
                                                .token = kGitToken,
                                                .address = c.address,
                                                .cert_file = pair.cert_file,
                                                .key_file = pair.key_file});
  const LocalRepository local(tmp / "sync", server.url("space.git"));
  const auto network = testing::test_git_network();
  // The local repository starts without commits, so taking over the seed's history is a
  // fast-forward.
  ASSERT_EQ(local.pull(std::string(kGitToken), network).merged, "fast-forward") << server.origin();
  EXPECT_EQ(local.head(), seed.head());
  local.write("records/kb_nodes/B.json", "{\"id\":\"B\"}");
  ASSERT_TRUE(local.commit());
  push_branch(local.repo.get(), local.config, std::string(kGitToken), network);
  EXPECT_EQ(testing::run_git(bare, {"rev-parse", "main"}), local.head() + "\n");

  // The system's authorities do not vouch for the test server: checked, and refused.
  const LocalRepository trusting_the_system(tmp / "system", server.url("space.git"));
  // An empty authority path selects the system's own authorities; the time limits stay the same,
  // so trust is all that changes.
  const git_sync::GitNetwork system_trust{{}, network.limits};
  EXPECT_TRUE(error_of([&] { trusting_the_system.fetch(std::string(kGitToken), system_trust); })
                  .starts_with(kCertificateSentence));
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, GitServerByAddress,
    ::testing::Values(AddressCase{"IPv4, IP and DNS entries", "127.0.0.1", &testing::test_certificates},
                      AddressCase{"IPv4, IP entry only", "127.0.0.1", &testing::ip_only_certificate},
                      AddressCase{"IPv6, IP and DNS entries", "::1", &testing::test_certificates},
                      AddressCase{"IPv6, IP entry only", "::1", &testing::ip_only_certificate}),
    [](const auto& info) {
      std::string name;
      // GoogleTest allows only letters, digits and underscores in these names, so the rest is
      // dropped: "IPv4, IP entry only" becomes "IPv4IPentryonly". The cast is needed because
      // isalnum is undefined for negative char values.
      for (const char* p = info.param.story; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(GitOverHttps, ACertificateForOtherNamesIsRefusedWithASentenceThatSaysSo) {
  struct Case {
    const char* address;  // the server's
    std::string host;     // in the remote's address
  };
  // The two columns are equal here since the client uses the bare address; the message must show
  // IPv6 without the brackets of the URL.
  const std::vector<Case> cases = {{"127.0.0.1", "127.0.0.1"}, {"::1", "::1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    TempDir tmp;
    make_bare_repository(tmp / "served", "space.git");
    const auto& pair = testing::other_names_certificate();
    GitHttpsServer server(GitHttpsServer::Options{.root = tmp / "served",
                                                  .token = kGitToken,
                                                  .address = c.address,
                                                  .cert_file = pair.cert_file,
                                                  .key_file = pair.key_file});
    const LocalRepository local(tmp / "sync", server.url("space.git"));
    const auto error = error_of([&] { local.fetch(std::string(kGitToken), testing::test_git_network()); });
    // The whole sentence is compared, because it names the host twice and tells the user what to
    // do. For an address the reason is "IP address mismatch", where a host name gives "hostname
    // mismatch".
    EXPECT_EQ(error, "The server's certificate does not name " + c.host +
                         " (IP address mismatch). Check the repository's address; if it is right, the server needs a "
                         "certificate that lists " +
                         c.host + ".");
    EXPECT_EQ(error.find("inspects TLS"), std::string::npos);
    // The certificate is checked during the handshake, before any HTTP request, so a mismatch must
    // end the connection before the token is sent.
    EXPECT_EQ(server.authorized_requests(), 0) << "no token went to a server the certificate does not name";
  }
}

TEST(GitOverHttps, AHostNameIsCheckedAgainstTheNameEntries) {
  TempDir tmp;
  const auto bare = make_bare_repository(tmp / "served", "space.git");
  testing::GitClone seed(bare.string(), tmp / "seed");
  seed.commit({{"manifest.json", "{}"}});
  seed.push();
  // The usual certificate names localhost; the IP-only one does not.
  GitHttpsServer named(GitHttpsServer::Options{.root = tmp / "served", .token = kGitToken});
  // The URL is put together by hand to use the name localhost in place of the server's address,
  // with the port the server really got.
  const LocalRepository by_name(tmp / "by-name", "https://localhost:" + std::to_string(named.port()) + "/space.git");
  EXPECT_EQ(by_name.pull(std::string(kGitToken), testing::test_git_network()).merged, "fast-forward");

  const auto& pair = testing::ip_only_certificate();
  GitHttpsServer unnamed(GitHttpsServer::Options{
      .root = tmp / "served", .token = kGitToken, .cert_file = pair.cert_file, .key_file = pair.key_file});
  // Same folder, token and host name as above; only the certificate differs, so the failure must
  // come from its missing DNS entry.
  const LocalRepository not_named(tmp / "not-named",
                                  "https://localhost:" + std::to_string(unnamed.port()) + "/space.git");
  const auto error = error_of([&] { not_named.fetch(std::string(kGitToken), testing::test_git_network()); });
  EXPECT_TRUE(error.starts_with("The server's certificate does not name localhost (hostname mismatch).")) << error;
}

TEST(GitOverHttps, ACertificateThatNamesTheHostOnlyInItsCommonNameIsRefused) {
  TempDir tmp;
  make_bare_repository(tmp / "served", "space.git");
  const auto& pair = testing::common_name_only_certificate();
  // The authority and the validity are not what is tested here: the host name appears in the
  // subject's common name, and that must not count when no name entry lists it.
  GitHttpsServer server(GitHttpsServer::Options{
      .root = tmp / "served", .token = kGitToken, .cert_file = pair.cert_file, .key_file = pair.key_file});
  const LocalRepository local(tmp / "sync", "https://localhost:" + std::to_string(server.port()) + "/space.git");
  const auto error = error_of([&] { local.fetch(std::string(kGitToken), testing::test_git_network()); });
  EXPECT_EQ(error,
            "The server's certificate does not name localhost (hostname mismatch). Check the repository's address; if "
            "it is right, the server needs a certificate that lists localhost.");
  EXPECT_EQ(server.authorized_requests(), 0) << "no token went to a server whose certificate names no host";
}

TEST(GitOverHttps, AServerThatSpeaksOnlyAnOldTlsIsToldSoNotARejectedCertificate) {
  TempDir tmp;
  // The port refuses modern TLS during the handshake, before a certificate could be judged, so the
  // error must speak of the version instead.
  SilentPort port(SilentPort::Behaviour::OldTlsOnly);
  const LocalRepository local(tmp / "sync", port.url("space.git"));
  const auto error = error_of([&] { local.fetch(std::string(kGitToken), testing::test_git_network()); });
  EXPECT_TRUE(error.starts_with("The server 127.0.0.1 speaks only an old version of TLS, older than 1.2, which Zelt "
                                "does not accept ("))
      << error;
  EXPECT_TRUE(error.ends_with("). Ask its administrator to turn on TLS 1.2 or 1.3.")) << error;
  // Blaming the certificate would send the administrator after the wrong thing, so the word must
  // not appear anywhere in the text.
  EXPECT_EQ(error.find("certificate"), std::string::npos) << error;
  // At least one connection was accepted, so the sentence does not come from a port that nobody
  // reached.
  EXPECT_GE(port.accepted(), 1);
}

TEST(GitOverHttps, AConnectionCutDuringTheHandshakeIsUnreachableNotARejectedCertificate) {
  TempDir tmp;
  // The peer hangs up after the client's first bytes. TLS libraries report this as a handshake
  // error too, and it must not be taken for a verdict on the certificate.
  SilentPort port(SilentPort::Behaviour::CloseAfterFirstBytes);
  const LocalRepository local(tmp / "sync", port.url("space.git"));
  const auto error = error_of([&] { local.fetch(std::string(kGitToken), testing::test_git_network()); });
  EXPECT_TRUE(error.starts_with(kUnreachable)) << error;
  EXPECT_GE(port.accepted(), 1);
}

TEST(GitOverHttps, ASilentServerFailsTheFetchAfterTheIdleLimit) {
  TempDir tmp;
  SilentPort port(SilentPort::Behaviour::NeverAnswer);
  const LocalRepository local(tmp / "sync", port.url("space.git"));
  // Only the idle limit shrinks to 300 ms; the connect limit stays at ten seconds, so the wait
  // being tested is the one for an answer.
  const auto network = testing::test_git_network(std::chrono::milliseconds(300));
  const auto error = error_of([&] { local.fetch(std::string(kGitToken), network); });
  EXPECT_TRUE(error.starts_with(kUnreachable)) << error;
  // The text must name the timeout, which sets this case apart from a connection that was cut or
  // refused.
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;

  // A server that completes the handshake and then never answers the request.
  HttpsRepositories r;
  r.network = testing::test_git_network(std::chrono::milliseconds(300));
  // Arms the server for the next request, so it must come directly before the fetch that is meant
  // to hang.
  r.server.stall_next();
  const auto stalled = error_of([&] { r.fetch(); });
  EXPECT_TRUE(stalled.starts_with(kUnreachable)) << stalled;
  // Nothing is left holding the repository: the next fetch goes through.
  r.network = testing::test_git_network();
  // The normal limit is back, and a fetch that returns an id shows that the timed-out one left no
  // lock or half-open state in the way.
  EXPECT_TRUE(r.fetch());
}

TEST(GitOverHttps, RedirectsAreNotFollowedAndTheTokenGoesNowhereElse) {
  struct Case {
    const char* story;
    const char* address;
  };
  // The second case keeps the host and changes only the port, which a check on the host name alone
  // would let through.
  const std::vector<Case> cases = {{"another host", "127.0.0.2"}, {"another port of the same host", "127.0.0.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    HttpsRepositories r;
    // This server offers the same repositories and accepts the same token, so a followed redirect
    // would succeed and show up in its counters.
    GitHttpsServer elsewhere(
        GitHttpsServer::Options{.root = r.tmp / "served", .token = kGitToken, .address = c.address});
    r.server.redirect_to(elsewhere.origin());
    // The wording is left open here; what matters is that the fetch fails and the second server
    // sees nothing.
    EXPECT_FALSE(error_of([&] { r.fetch(); }).empty());
    EXPECT_EQ(elsewhere.authorized_requests(), 0);
    EXPECT_TRUE(elsewhere.requests().empty()) << "the redirected connection itself is refused";
    // No remote-tracking branch was written either, so nothing from the redirected address could
    // later be merged.
    EXPECT_FALSE(std::filesystem::exists(r.local->workdir / ".git/refs/remotes/origin/main"));
  }
}

TEST(GitOverHttps, AServersRefusalOfThePushIsReportedWithItsReason) {
  HttpsRepositories r;
  // Pulling first puts the new commit on top of the remote's, so the push is a fast-forward and
  // only the server's own refusal can stop it.
  ASSERT_EQ(r.local->pull(std::string(kGitToken), r.network).merged, "fast-forward");
  testing::refuse_pushes(r.origin, "frozen for the audit");
  r.local->write("records/kb_nodes/B.json", "{}");
  ASSERT_TRUE(r.local->commit());
  const auto error = error_of([&] { push_branch(r.local->repo.get(), r.local->config, std::string(kGitToken), r.network); });
  // The transfer itself succeeds and the server answers for each ref, so the message must name the
  // ref that was turned down.
  EXPECT_TRUE(error.starts_with("Push rejected: refs/heads/main: ")) << error;
}

TEST(GitOverHttps, WhenAnotherComputerPushedFirstTheRetryMergesItsCommitsAndPushes) {
  testing::TestCore t;
  t.setup();
  HttpsRepositories r;
  auto& local = *r.local;
  ASSERT_EQ(local.pull(std::string(kGitToken), r.network).merged, "fast-forward");
  // The last commit both sides share. It is kept now because the local head moves with the next
  // commit and again with the merge.
  const auto base = local.head();
  local.write("records/kb_nodes/B.json", "{\"id\":\"B\"}");
  ASSERT_TRUE(local.commit());
  // The clone pushes C.json on top of the same base while B.json waits here uncommitted to the
  // remote, so the two histories part without touching the same file.
  testing::GitClone other(r.origin.string(), r.tmp / "other");
  other.commit({{"records/kb_nodes/C.json", "{\"id\":\"C\"}"}});
  other.push();

  // The first push has to fail before the retry is called, since the retry exists to bring in the
  // commits that caused the refusal.
  const auto first = error_of([&] { push_branch(local.repo.get(), local.config, std::string(kGitToken), r.network); });
  EXPECT_FALSE(first.empty()) << "libgit2 refuses a push that is no fast-forward";

  sync::DatabaseRunner runner(t->database());
  const PushRetryRun run{local.sync_dir, local.workdir, "org-1", &runner};
  const auto signature = make_commit_signature(local.config);
  // One call does the rest: it fetches the other computer's commit, merges it with the local one
  // and pushes the result.
  const PushRetry retried =
      retry_rejected_push(local.repo.get(), local.config, std::string(kGitToken), r.network, run, signature.get());
  EXPECT_TRUE(retried.merged_other_commits);
  // Both markers hold the commit from before the histories parted. The next import can compare
  // against it and find C.json as new, whereas the merged head would already contain it.
  EXPECT_EQ(read_file_or_throw(local.sync_dir / "base-commit"), base);
  EXPECT_EQ(read_file_or_throw(local.sync_dir / "import-pending"), base);
  EXPECT_EQ(local.read("records/kb_nodes/C.json"), "{\"id\":\"C\"}");
  // The remote's main is now the merged commit itself, so the retry did not stop after merging
  // locally.
  EXPECT_EQ(testing::run_git(r.origin, {"rev-parse", "main"}), local.head() + "\n");
  // The other clone can pull the result and gets B.json, so its own commit was kept in the history
  // and not overwritten by force.
  other.pull();
  EXPECT_EQ(read_file_or_throw(other.dir() / "records/kb_nodes/B.json"), "{\"id\":\"B\"}");
}

}  // namespace
}  // namespace zelt
