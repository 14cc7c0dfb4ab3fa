/*
 * Closes a held descriptor on destruction or replacement.
 */
#include "core/process/unique_fd.h"

#include <unistd.h>

namespace zelt {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without this check, a self-move would keep a closed number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zelt
