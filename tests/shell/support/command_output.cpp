/*
 * Collects a command's standard output through popen in chunks of up to 4096 bytes; the exit
 * status is not reported.
 */
#include "shell/support/command_output.h"

#include <cstdio>

namespace zelt::testing {

std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

}  // namespace zelt::testing
