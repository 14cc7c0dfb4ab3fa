#pragma once
// The optional ".env" file read at start: looked up from the working directory
// upwards; its assignments only add variables the process does not have yet.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::desktop {

// Where variables are read and set (the process environment, or a map in tests).
class Environment {
 public:
  virtual ~Environment() = default;
  virtual bool has(const std::string& name) const = 0;
  virtual void set(const std::string& name, const std::string& value) = 0;
};

class ProcessEnvironment : public Environment {
 public:
  bool has(const std::string& name) const override;
  void set(const std::string& name, const std::string& value) override;
};

struct EnvAssignment {
  std::string name;
  std::string value;
  bool operator==(const EnvAssignment&) const = default;
};

// The assignments of the text in order, up to (not including) the first line
// that is not one. Accepted: blank lines, "# comments", an optional "export ",
// NAME=value with the value bare (a trailing " # comment" dropped), in single
// quotes (literal) or in double quotes (\n \t \r \" \\ escapes). No expansion.
std::vector<EnvAssignment> parse_env_text(std::string_view text);

// The first regular file ".env" in `start` or one of its parents that this user
// (or root) owns and nobody else may write; none when there is none or a look-up
// fails for another reason than a missing file. A file others could have
// written is passed over.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Applies the file found from `start` to `env`, keeping variables that are set.
// Every failure is silent.
void load_env_file(const std::filesystem::path& start, Environment& env);

// The start-up step: from the current working directory into the process.
void load_env_file_from_working_dir();

}  // namespace zelt::desktop
