#pragma once
// Connects the git sync run's two team hooks to the team host: the membership
// step, and what a refused fetch of a team space means for the account.
namespace zelt {
class Core;
}

namespace zelt::team {

// Sets the core's hooks; called once while the core is made, before any sync.
void install_team_sync_hooks(Core& core);

}  // namespace zelt::team
