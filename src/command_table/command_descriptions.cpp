/*
 * Walks the command table afresh on every call, so a row's name, running mode and keys reach the
 * reference without a second list.
 */
#include "command_table/command_descriptions.h"

namespace zelt {

Json describe_command(const CommandEntry& entry) {
  return {{"name", std::string(entry.name)},
          {"runs", entry.mode == RunMode::Task ? "task" : "dispatcher"},
          {"keys", describe_keys(entry.keys)}};
}

Json describe_commands() {
  Json out = Json::array();
  for (const auto& entry : command_table()) out.push_back(describe_command(entry));
  return out;
}

}  // namespace zelt
