#pragma once
// The folder one extraction run writes into: new, named ".tmp" and six random
// letters and digits, readable only by its owner. It is removed when the run
// fails and kept when the run hands it on.
#include <filesystem>

namespace zelt::documents {

class OutputFolder {
 public:
  // Throws AppError Other "Failed to create temp dir: {}".
  explicit OutputFolder(const std::filesystem::path& temporary_folder);
  // Removes the folder and everything in it unless it was kept.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The run succeeded: the folder stays for whoever reads its files.
  std::filesystem::path keep();

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// The temporary folder of the process: TMPDIR when set, else /tmp.
std::filesystem::path system_temporary_folder();

}  // namespace zelt::documents
