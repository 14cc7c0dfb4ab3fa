#pragma once
// The exported HTML as a page of its own in the system's temporary folder,
// readable by its owner alone (it holds the user's notes), and gone when the
// export ends, whatever its outcome.
#include <filesystem>
#include <string>
#include <string_view>

namespace zelt::pdf_export {

class ExportPage {
 public:
  // Creates "zelt-export-{uuid}.html" exclusively with mode 0600 and writes
  // the HTML unchanged; throws AppError Io with the system's message.
  explicit ExportPage(std::string_view html);
  ~ExportPage();
  ExportPage(const ExportPage&) = delete;
  ExportPage& operator=(const ExportPage&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // "file://" and the path, each byte outside the unreserved set and "/"
  // percent-encoded. Throws AppError Other "bad url: {}".
  std::string address() const;

 private:
  std::filesystem::path path_;
};

}  // namespace zelt::pdf_export
