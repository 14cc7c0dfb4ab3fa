// Inviting people to a team space's GitLab project: whom the owner named,
// what GitLab answered, and the one word or sentence that comes back.
#include "team/gitlab/gitlab_invite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "team/gitlab/api_scope_sentence.h"
#include "team/gitlab/gitlab_invitee.h"
#include "team/gitlab/gitlab_people_fixture.h"

namespace zelt::team {
namespace {

using testing::GitlabPeopleComputer;
using testing::kApiScope;
using testing::TestHttpAnswer;

// The answer to a name that is blank once trimmed, longer than 255 characters, or holds a
// character such as "!" or an accented letter.
const std::string kUsernameSentence = "Type a GitLab username, or an email address.";
// The answer once an @ remains inside the text but the rest does not form an address.
const std::string kEmailSentence = "That is not an email address.";

// Folds both outcomes into one text for the table: the prefix tells whether the input was taken as
// an address or a username, and a refusal shows as its sentence.
std::string read(const std::string& who) {
  try {
    const auto invitee = read_gitlab_invitee(who);
    return (invitee.is_email ? "email " : "user ") + invitee.text;
  } catch (const AppError& e) {
    return e.display();
  }
}

TEST(GitlabInviteeTest, NamesAndAddressesAreReadAsTheOwnerMeantThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Ada.Lovelace_1-x \n", "user Ada.Lovelace_1-x"},
      {"@@ada", "user ada"},
      {"   ", kUsernameSentence},
      {"@", kUsernameSentence},
      {"", kUsernameSentence},
      {"ada!", kUsernameSentence},
      {"ad\u00e9", kUsernameSentence},
      {std::string(255, 'a'), "user " + std::string(255, 'a')},
      {std::string(256, 'a'), kUsernameSentence},
      {" Ada@Example.COM ", "email ada@example.com"},
      {"@ada@example.com", "email ada@example.com"},
      {"\u00c9LISE@EX\u00c4MPLE.ORG", "email \u00e9lise@ex\u00e4mple.org"},
      {"a@b", kEmailSentence},
      {"a.b@c", kEmailSentence},
      {"a b@c.d", kEmailSentence},
      {"a\tb@c.d", kEmailSentence},
      {"a\u00a0b@c.d", kEmailSentence},
      {"ab@c.d\u3000x", kEmailSentence},
  };
  for (const auto& [who, answer] : cases) EXPECT_EQ(read(who), answer) << who;
}

TEST(GitlabInviteeTest, RefusalsAndAlreadyMessagesAreRead) {
  // Matching ignores case and looks for a phrase within the message, so an address in front of it
  // does not matter. "Member" means the person is in the project already, "waiting" that an
  // invitation is still open. No match leaves the message to be reported as a refusal.
  EXPECT_EQ(classify_already_message("Already a MEMBER"), "member");
  EXPECT_EQ(classify_already_message("ada@example.com: User already exists in source"), "member");
  EXPECT_EQ(classify_already_message("Invite email has ALREADY been taken"), "waiting");
  EXPECT_EQ(classify_already_message("Email is invalid"), std::nullopt);
  const std::string base = "https://gitlab.example.com";
  // A missing scope gets its own sentence, since the cure is another token and not another role.
  // Otherwise GitLab's message goes in parentheses, and the parentheses vanish when the body has
  // none.
  EXPECT_EQ(describe_gitlab_add_refusal(base, Json{{"error", "insufficient_scope"}}), kApiScope);
  EXPECT_EQ(describe_gitlab_add_refusal(base, Json::object()),
            "gitlab.example.com did not let you add people to this project. Only its Maintainers and Owners can.");
  EXPECT_EQ(describe_gitlab_add_refusal(base, Json{{"message", "403 Forbidden"}}),
            "gitlab.example.com did not let you add people to this project (403 Forbidden). Only its Maintainers and "
            "Owners can.");
}

// One answer the fake GitLab is given before the command runs.
struct Route {
  std::string method;
  std::string target;  // after the project's own route when it starts with "/", else whole
  TestHttpAnswer answer;
};

// One run of the invite command: what the owner typed, what GitLab answers to each request, and
// what must come back.
struct Flow {
  std::string name;
  std::string who;
  std::vector<Route> routes;
  std::string outcome;  // a status word, or the sentence of the refusal
  std::vector<std::string> never_asked;  // methods (with a target tail) that must not be sent
};

// A username takes up to four requests: look up the id, add the member, and on a conflict read the
// present level and raise it if it is below 40. An address takes a single request to the
// invitations route.
TEST(GitlabInviteTest, EachAnswerOfGitlabEndsInOneWordOrOneSentence) {
  const std::string users = "/api/v4/users?username=ada";
  const Route ada{"GET", users, {.body = R"([{"id":5,"username":"ada"}])"}};
  // A 409 is not the end of the flow: it leads to reading the member's level, so the flows that
  // use this also arrange an answer for that.
  const Route member_conflict{"POST", "/members", {.status = 409, .body = R"({"message":"Member already exists"})"}};
  // Answers with the level the person already has. 30 and 10 lead to a PUT, 40 and 50 do not, so a
  // higher role is never lowered to 40.
  const auto level = [](int n) {
    return Route{"GET", "/members/5", {.body = R"({"id":5,"access_level":)" + std::to_string(n) + "}"}};
  };
  // The HTTP status alone does not settle an invitation: the "known" case is a 201 whose body says
  // error, and the "waiting" case is a 400 that still ends in a status word. An existing member is
  // "member" when named by username but "known" when named by address. A 400 with any other
  // message becomes a sentence quoting it.
  const std::vector<Flow> flows = {
      {"added", "ada", {ada, {"POST", "/members", {.status = 201, .body = "{}"}}}, "added", {"GET /members/5"}},
      {"raised from 30", "ada", {ada, member_conflict, level(30), {"PUT", "/members/5", {.body = "{}"}}}, "raised", {}},
      {"40 already", "ada", {ada, member_conflict, level(40)}, "member", {"PUT /members/5"}},
      {"50 already", "ada", {ada, member_conflict, level(50)}, "member", {"PUT /members/5"}},
      {"invited", "Ada@Example.com", {{"POST", "/invitations", {.status = 201, .body = R"({"status":"success"})"}}},
       "invited", {}},
      {"known", "ada@example.com",
       {{"POST", "/invitations",
         {.status = 201, .body = R"({"status":"error","message":{"ada@example.com":"Already a member of notes"}})"}}},
       "known", {}},
      {"waiting", "ada@example.com",
       {{"POST", "/invitations",
         {.status = 400, .body = R"({"message":{"ada@example.com":"Invite email has already been taken"}})"}}},
       "waiting", {}},
      {"not invited", "ada@example.com",
       {{"POST", "/invitations", {.status = 400, .body = R"({"message":"Email is invalid"})"}}},
       "GitLab did not invite ada@example.com: Email is invalid", {}},
      {"no api scope", "ada",
       {ada, {"POST", "/members", {.status = 403, .body = R"({"error":"insufficient_scope"})"}}}, kApiScope, {}},
      {"a 403 that says nothing", "ada@example.com", {{"POST", "/invitations", {.status = 403, .body = "{}"}}},
       "{server} did not let you add people to this project. Only its Maintainers and Owners can.", {}},
      {"an unknown user", "ghost", {{"GET", "/api/v4/users?username=ghost", {.body = "[]"}}},
       "There is no account named ghost on {server}.", {"POST /members"}},
      {"a refused token", "ada", {{"GET", users, {.status = 401, .body = R"({"message":"401 Unauthorized"})"}}},
       "{server} did not accept that token. Check it was copied whole and has not expired.", {"POST /members"}},
      {"a refused raise", "ada",
       {ada, member_conflict, level(10), {"PUT", "/members/5", {.status = 403, .body = R"({"message":"Forbidden"})"}}},
       "ada is in team/notes without the right to send to it, and GitLab did not let Zelt change that: Forbidden. "
       "Make them a Maintainer on GitLab.",
       {}},
  };
  for (const auto& flow : flows) {
    GitlabPeopleComputer owner;
    // Targets that start with "/api/" are used whole; the rest are tails, so "/members" becomes
    // the project's own route followed by "/members".
    for (const auto& route : flow.routes)
      owner.gitlab.answer(route.method,
                          route.target.starts_with("/api/") ? route.target : GitlabPeopleComputer::project(route.target),
                          route.answer);
    const Answer answer = owner.call("git_sync_gitlab_invite", Json{{"org_id", testing::kPeopleTeam}, {"who", flow.who}});
    std::string expected = flow.outcome;
    // The server's name is known only once the fake is running, so the table holds a mark of 8
    // characters that is swapped here.
    if (const auto at = expected.find("{server}"); at != std::string::npos)
      expected.replace(at, 8, owner.gitlab.short_name());
    // The result decides which reading of the outcome applies. A refusal where a word was expected
    // still fails, because its sentence is compared with that word.
    if (answer.ok) {
      EXPECT_EQ(answer.value["status"], expected) << flow.name;
      // Checks the written order of the fields too: status has to come first in the JSON text.
      EXPECT_EQ(dump_compact(answer.value).rfind(R"({"status":)", 0), 0u) << flow.name;
      EXPECT_EQ(answer.value["project"], "team/notes") << flow.name;
    } else {
      EXPECT_EQ(answer.value, expected) << flow.name;
    }
    for (const auto& line : flow.never_asked) {
      const auto space = line.find(' ');
      // Keeps the method with its space and expands the rest, so "PUT /members/5" becomes "PUT "
      // and the full route. The comparison is exact, so "POST /members" does not match a longer
      // route.
      const std::string sent = line.substr(0, space + 1) + GitlabPeopleComputer::project(line.substr(space + 1));
      for (const auto& asked : owner.asked()) EXPECT_NE(asked, sent) << flow.name;
    }
    // The token stored for the server must be on every request, the user lookup included.
    for (const auto& r : owner.gitlab.requests()) EXPECT_TRUE(r.header("private-token") == testing::kPeopleToken);
  }
}

TEST(GitlabInviteTest, TheBodiesAskForMaintainerAndTheAddressInLowerCase) {
  GitlabPeopleComputer owner;
  // A 201 with an empty object counts as invited, as nothing in it reports an error.
  owner.gitlab.answer("POST", GitlabPeopleComputer::project("/invitations"), {.status = 201, .body = "{}"});
  const Answer invited =
      owner.call("git_sync_gitlab_invite", Json{{"org_id", testing::kPeopleTeam}, {"who", "\u00c9lise@Example.com"}});
  ASSERT_TRUE(invited.ok) << invited.value;
  EXPECT_EQ(dump_compact(invited.value),
            dump_compact(Json{{"status", "invited"}, {"who", "\u00e9lise@example.com"}, {"project", "team/notes"}}));

  // The id is all that is needed from the lookup. The 409 below has an empty body, so the status
  // alone marks the conflict, and level 20 is then raised to 40.
  owner.gitlab.answer("GET", "/api/v4/users?username=ada.l", {.body = R"([{"id":5}])"});
  owner.gitlab.answer("POST", GitlabPeopleComputer::project("/members"), {.status = 409, .body = "{}"});
  owner.gitlab.answer("GET", GitlabPeopleComputer::project("/members/5"), {.body = R"({"access_level":20})"});
  owner.gitlab.answer("PUT", GitlabPeopleComputer::project("/members/5"), {.body = "{}"});
  ASSERT_TRUE(owner.call("git_sync_gitlab_invite", Json{{"org_id", testing::kPeopleTeam}, {"who", "ada.l"}}).ok);

  std::vector<std::string> bodies;
  // Leaves out the lookups and keeps the requests that change something, in the order they were
  // sent.
  for (const auto& r : owner.gitlab.requests())
    if (r.method != "GET") bodies.push_back(r.method + " " + r.body);
  // Level 40 is asked for in all three. The raise names no user in its body, because the id 5 is
  // already in its route.
  const std::vector<std::string> expected = {
      R"(POST {"email":"élise@example.com","access_level":40})",
      R"(POST {"user_id":5,"access_level":40})",
      R"(PUT {"access_level":40})",
  };
  EXPECT_EQ(bodies, expected);
}

TEST(GitlabInviteTest, TheGuardsComeBeforeAnyRequest) {
  {
    GitlabPeopleComputer member("member");
    const Answer answer = member.call("git_sync_gitlab_invite", Json{{"org_id", testing::kPeopleTeam}, {"who", "ada"}});
    EXPECT_EQ(answer.value, "Only an owner of the team space can add people.");
  }
  GitlabPeopleComputer owner;
  // Runs the command on a space that is not a team, to show which guard speaks first.
  const auto personal = [&](const std::string& who) {
    return owner.call("git_sync_gitlab_invite", Json{{"org_id", owner.laptop.person}, {"who", who}}).value;
  };
  // The typed text is read before the space is looked at: "a@b" gets the address sentence although
  // the space is wrong as well, and only a readable name reaches the team check.
  EXPECT_EQ(personal("a@b"), kEmailSentence);
  EXPECT_EQ(personal("someone"), "Only a team space has people to invite.");
  EXPECT_TRUE(owner.asked().empty());
}

}  // namespace
}  // namespace zelt::team
