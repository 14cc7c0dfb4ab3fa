/*
 * Reads a file as text and turns failures to open, read or decode it into an empty optional.
 */
#include "workspace/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"

namespace zelt::workspace {

std::optional<std::string> read_regular_text_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st {};
  try {
    // The type is asked of the open descriptor, so the file checked is the very one read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text = read_fd(fd);
  } catch (const AppError&) {
    text.reset();
  }
  ::close(fd);
  if (text && !is_valid_utf8(*text)) text.reset();
  return text;
}

}  // namespace zelt::workspace
