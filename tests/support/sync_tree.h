#pragma once
// A small sync tree in a temporary folder, written file by file the way an
// export on another computer writes it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "support/test_core.h"

namespace zelt::testing {

class SyncTreeBuilder {
 public:
  const std::filesystem::path& root() const { return dir_.path(); }

  // Any file, its folders made as needed.
  void put(std::string_view rel, std::string_view text);
  // records/<table>/<file id>.json: the row with its record key as id and its
  // stamp as ts, as the export writes it. Gives the file's relative path.
  std::string record(std::string_view table, const Json& row, std::string_view machine = "m-there");
  // The same with the envelope's members given (a file that lies about itself).
  std::string record_as(std::string_view table, std::string_view file_id, std::string_view named_table,
                        std::string_view id, const std::optional<std::string>& ts, const Json& row);
  void tombstone(std::string_view table, std::string_view id, std::string_view deleted_at,
                 std::string_view machine = "m-there");
  void restore(std::string_view table, std::string_view id, std::string_view restored_at,
               std::string_view machine = "m-there");

 private:
  TempDir dir_;
};

}  // namespace zelt::testing
