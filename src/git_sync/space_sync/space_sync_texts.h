#pragma once
// The sentences with which a space's sync refuses to start.
#include <string>
#include <string_view>

namespace zelt::git_sync {

inline constexpr std::string_view kSignInNoLongerAcceptedText =
    "Needs your sign-in: the host no longer accepts the stored one.";
inline constexpr std::string_view kNoTokenStoredText = "Needs your sign-in: no token is stored for the repository";
inline constexpr std::string_view kNotYourSpaceText = "This space is not one of yours.";

// "The repository was started over from {machine}. Choose how to continue first."
inline std::string started_over_refusal(std::string_view reset_by) {
  std::string text = "The repository was started over from ";
  text += reset_by;
  text += ". Choose how to continue first.";
  return text;
}

}  // namespace zelt::git_sync
