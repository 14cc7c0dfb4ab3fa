/*
 * Replaces blank commit author fields with values built from this computer's identity. The
 * overload that takes a Core looks for a blank field before it loads the identity; the other one
 * treats name and e-mail separately, so a typed name survives a missing e-mail.
 */
#include "git_sync/commit_author.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

bool is_blank_author_field(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace

bool has_blank_commit_author(const GitConfig& config) {
  return is_blank_author_field(config.author_name) || is_blank_author_field(config.author_email);
}

bool fill_blank_commit_author(GitConfig& config, const sync::MachineIdentity& machine, std::string_view mail_domain) {
  bool filled = false;
  // A name of two spaces counts as blank; on a machine named "Desk" it becomes "Zelt on Desk".
  if (is_blank_author_field(config.author_name)) {
    config.author_name = fmt::format("Zelt on {}", machine.name);
    filled = true;
  }
  if (is_blank_author_field(config.author_email)) {
    config.author_email = fmt::format("{}@{}", machine.id, mail_domain);
    filled = true;
  }
  return filled;
}

bool fill_blank_commit_author(Core& core, const std::filesystem::path& data_dir, GitConfig& config) {
  if (!has_blank_commit_author(config)) return false;
  return fill_blank_commit_author(config, sync::load_machine_identity(core, data_dir),
                                  core.config().hosts.author_mail_domain);
}

}  // namespace zelt::git_sync
