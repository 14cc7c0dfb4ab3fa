#pragma once
// This computer's name on Linux: systemd's pretty host name in /etc/machine-info,
// the process environment and gethostname(2).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/seams.h"

namespace zelt::platform {

class LinuxComputerNameSources : public ComputerNameSources {
 public:
  explicit LinuxComputerNameSources(std::filesystem::path machine_info = "/etc/machine-info")
      : machine_info_(std::move(machine_info)) {}
  std::string pretty_name() const override;
  std::optional<std::string> environment(std::string_view name) const override;
  std::string host_name() const override;

 private:
  std::filesystem::path machine_info_;
};

// The value of PRETTY_HOSTNAME in a machine-info text (environment-file syntax:
// comments, single or double quotes, backslash escapes); empty when absent.
std::string pretty_hostname_from_machine_info(std::string_view text);

}  // namespace zelt::platform
