// The project a space syncs through on GitLab, and the clone address read
// from GitLab's answer, which must stay on the server the token is for.
#include "team/gitlab/gitlab_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"

namespace zelt::team {
namespace {

// The port is there to show that it stays in the clone address.
constexpr const char* kBase = "https://gitlab.example.com:8443";

// Gives the clone address or the refusal's sentence, so that good and bad answers fit in one
// table.
std::string clone(const Json& project) {
  try {
    return gitlab_clone_url(kBase, project);
  } catch (const AppError& e) {
    return e.display();
  }
}

TEST(GitlabProjectTest, TheCloneAddressIsTheServerAndTheCheckedPath) {
  const std::string refused = "GitLab did not give the project's path.";
  // Slashes at either end are trimmed and the case is kept. Two dots inside a name, a lone dot,
  // blanks, "#", "%" and backslashes are refused and not escaped, since they could change where
  // the address leads. A path of slashes alone is empty after trimming, and a path that is no
  // text, or an answer that is no object, is refused in the same way.
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json{{"path_with_namespace", "ada/zelt-sync"}}, std::string(kBase) + "/ada/zelt-sync.git"},
      {Json{{"path_with_namespace", "/Eng/Tools.v2/zelt_team-1/"}}, std::string(kBase) + "/Eng/Tools.v2/zelt_team-1.git"},
      {Json{{"path_with_namespace", "a..b/x"}}, refused},
      {Json{{"path_with_namespace", "./x"}}, refused},
      {Json{{"path_with_namespace", "a/ b"}}, refused},
      {Json{{"path_with_namespace", "a/b#c"}}, refused},
      {Json{{"path_with_namespace", "a%2F..%2Fb"}}, refused},
      {Json{{"path_with_namespace", "a\\b"}}, refused},
      {Json{{"path_with_namespace", "///"}}, refused},
      {Json{{"path_with_namespace", ""}}, refused},
      {Json{{"path_with_namespace", 5}}, refused},
      {Json{{"id", 5}}, refused},
      {Json(nullptr), refused},
  };
  for (const auto& [project, answer] : cases) EXPECT_EQ(clone(project), answer) << dump_compact(project);
}

TEST(GitlabProjectTest, ThePlanNamesTheProjectAndItsNamespace) {
  // A group of blanks counts as none, so the project goes under the user's own name and the
  // creation body carries no namespace.
  const auto personal = plan_gitlab_project("org-1", false, " \t", "ada");
  EXPECT_EQ(personal.path, "ada/zelt-sync");
  EXPECT_EQ(personal.group, "");
  EXPECT_EQ(dump_compact(project_creation_body(personal, std::nullopt)),
            R"({"name":"zelt-sync","path":"zelt-sync","visibility":"private","description":"Zelt sync: )"
            R"(confidential engineering knowledge. Keep private.","initialize_with_readme":false})");

  // The project is named after the first eight characters of the space's id, lowered: 0F8E7A6B
  // gives zelt-team-0f8e7a6b. The group loses its outer blanks and slashes but keeps its case.
  const auto team = plan_gitlab_project("0F8E7A6B-1c2d-4e3f-8a9b-0c1d2e3f4a5b", true, " //Eng/Tools// \n", "ada");
  EXPECT_EQ(team.group, "Eng/Tools");
  EXPECT_EQ(team.path, "Eng/Tools/zelt-team-0f8e7a6b");
  // The group's numeric id is added as the last field, after those every project gets.
  EXPECT_EQ(project_creation_body(team, 12).back(), 12);
  // Level 40 is also what an invited person is given, so the people added that way can push to
  // main.
  EXPECT_EQ(dump_compact(branch_protection_body()),
            R"({"name":"main","push_access_level":40,"merge_access_level":40,"allow_force_push":true})");
}

}  // namespace
}  // namespace zelt::team
