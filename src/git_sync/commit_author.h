#pragma once
// The author and committer of a space's sync commits. A name or e-mail left
// blank (in the connection editor, by the page, in a hand-edited git.json) is
// never sent to git, which refuses a commit with an empty signature and would
// fail every sync: it is filled as connecting fills it, "Zelt on {this
// computer's name}" and "{this computer's sync id}@{the product's mail domain}".
#include <filesystem>
#include <string_view>

#include "git_sync/git_config.h"
#include "sync/space/machine_identity.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Fills a blank (empty or white-space) author name or e-mail; keeps others as
// they are. True when it filled one.
bool fill_blank_commit_author(GitConfig& config, const sync::MachineIdentity& machine, std::string_view mail_domain);

// The same with this computer's identity, read (or made) only when a field is
// blank; its failure is thrown. Blocking.
bool fill_blank_commit_author(Core& core, const std::filesystem::path& data_dir, GitConfig& config);

// True when the configuration's author name or e-mail is blank.
bool has_blank_commit_author(const GitConfig& config);

}  // namespace zelt::git_sync
