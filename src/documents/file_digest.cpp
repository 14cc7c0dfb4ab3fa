/*
 * Hashes and measures a file in a single pass, so the digest and the size describe the same bytes
 * read.
 */
#include "documents/file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/sha256.h"

namespace zelt::documents {

FileDigest digest_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  Sha256 hash;
  FileDigest out;
  std::vector<char> piece(kDigestPiece);
  for (;;) {
    // A read may return less than a full piece, so only the first n bytes count.
    ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw AppError::io_errno(err);
    }
    // Zero means end of file; an empty file gets here at once with size 0.
    if (n == 0) break;
    hash.update(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    out.size += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  const auto digest = hash.finish();
  out.sha256 = hex_lower(digest.data(), digest.size());
  return out;
}

}  // namespace zelt::documents
