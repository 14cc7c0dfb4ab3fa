#pragma once
// The open invitations of a GitHub repository: one page of up to 100, in
// GitHub's order, without the expired ones and those that cannot be read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

struct SentInvitation {
  std::uint64_t id = 0;
  std::string login;       // the invited account
  std::string created_at;  // as GitHub gives it; empty when it gives none
  bool operator==(const SentInvitation&) const = default;
};

// Each element that is not "expired": true, has a non-negative integer "id"
// and a text "invitee"."login"; others are skipped.
std::vector<SentInvitation> read_sent_invitations(const Json& list);

// GET ".../repos/{owner}/{repo}/invitations?per_page=100". AppError Other:
// "Could not reach GitHub: {}", the refused sign-in on 401, "GitHub answered
// unreadably: {}", "GitHub did not list the invitations ({})." for any other
// status. Further pages are never asked for.
std::vector<SentInvitation> list_repository_invitations(Core& core, std::string_view owner, std::string_view repo,
                                                        std::string_view token);

// {"id", "login", "created_at"} in this order.
Json sent_invitation_json(const SentInvitation& invitation);

}  // namespace zelt::team
