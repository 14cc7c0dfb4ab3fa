#pragma once
// The sign-in keys: what a token in the keychain unlocks. Every repository on
// the GitHub web host shares the one device-flow sign-in (`GITHUB_WEB_ADDRESS`);
// a token typed for one GitHub repository has a typed key; a GitLab sign-in
// covers a whole server; any other repository is keyed by its own address.
// Pure functions of their texts and the hosts setting.
#include <optional>
#include <string>
#include <string_view>

#include "core/config.h"

namespace zelt::git_sync {

// `GITHUB_WEB_ADDRESS` when the remote's `https_host` is exactly the GitHub web
// host (not its "www." form); otherwise the trimmed remote, case kept.
std::string derive_sign_in_key(std::string_view remote, const HostsConfig& hosts);

// "typed:" and the remote trimmed, without trailing "/" and then without
// trailing ".git" (repeatedly), for a remote whose sign-in key is the GitHub
// key; none otherwise.
std::optional<std::string> derive_typed_token_key(std::string_view remote, const HostsConfig& hosts);

// The key of a GitLab sign-in to the remote's server ("gitlab:https://host/");
// none for an address that is not https and for the GitHub web host, with or
// without "www.".
std::optional<std::string> derive_gitlab_sign_in_key(std::string_view remote, const HostsConfig& hosts);

// "gitlab:{}/" with the base address stripped of trailing "/".
std::string format_gitlab_sign_in_key(std::string_view base_address);

// Whether both name the same repository: trimmed, trailing "/" and then ".git"
// removed, compared without regard to ASCII case.
bool same_repository(std::string_view a, std::string_view b);

}  // namespace zelt::git_sync
