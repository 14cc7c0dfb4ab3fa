#pragma once
// Files opened with the desktop's default application through GIO.
#include "core/seams.h"

namespace zelt::platform {

// The handler is the default application of the content type that the
// extension's own name gives ("file.pdf" is a PDF whatever the file holds), so
// a script named like a document opens in that document's viewer. Desktop
// entries and executables are never launched as the file itself.
class GioFileOpener : public FileOpener {
 public:
  void open(const std::filesystem::path& file, std::string_view extension) override;
  // The default application of inode/directory.
  void open_folder(const std::filesystem::path& folder) override;
};

}  // namespace zelt::platform
