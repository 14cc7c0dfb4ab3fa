/*
 * Supplies the sign-in token from typed input or from the store, with none as the single answer
 * for anything unusable.
 */
#include "git_sync/card/card_tokens.h"

#include <exception>

#include "core/core.h"
#include "core/utf8_text.h"
#include "git_sync/github_renewal.h"

namespace zelt::git_sync {

// "abc" with a line break gives "abc"; blanks alone give none, so a caller can fall back to the
// stored token.
std::optional<std::string> typed_token(const std::optional<std::string>& token) {
  if (!token) return std::nullopt;
  const auto trimmed = trim_white_space(*token);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> fresh_stored_token(Core& core, const std::filesystem::path& data_dir,
                                              std::string_view remote) {
  try {
    return core.run_blocking([&] { return get_fresh_token(core, data_dir, remote); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zelt::git_sync
