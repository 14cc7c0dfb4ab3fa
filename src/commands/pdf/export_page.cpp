/*
 * Keeps an HTML text on disk for as long as an ExportPage lives. The constructor creates, writes
 * and closes the file, address() turns its path into a file URL, and the destructor deletes it. A
 * constructor that throws gets no destructor call, so its own failure paths delete the file.
 */
#include "commands/pdf/export_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/url.h"

namespace zelt::pdf_export {

namespace {

std::filesystem::path temporary_folder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  if (ec) throw AppError::io(ec.message());
  return folder;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than offered: if 4096 of 10000 are taken, 5904 stay for the next
    // round.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw AppError::io_errno(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool stays(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.~/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

ExportPage::ExportPage(std::string_view html) {
  auto path = temporary_folder() / ("zelt-export-" + new_uuid() + ".html");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw AppError::io_errno(errno);
  // Set only once open has created the file, so the removals concern a file of this object's own.
  path_ = path;
  try {
    write_all(fd, html);
  } catch (...) {
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    throw;
  }
  if (::close(fd) != 0) {
    // Saved first, because removing the file may change errno.
    int err = errno;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    throw AppError::io_errno(err);
  }
}

ExportPage::~ExportPage() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::string ExportPage::address() const {
  static const char* hex = "0123456789ABCDEF";
  std::string address = "file://";
  // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 on. A space, 0x20, becomes
  // "%20".
  for (unsigned char c : path_text(path_)) {
    if (stays(c)) {
      address += static_cast<char>(c);
    } else {
      address += '%';
      address += hex[c >> 4];
      address += hex[c & 15];
    }
  }
  if (!parse_url(address)) throw AppError::other("bad url: " + address);
  return address;
}

}  // namespace zelt::pdf_export
