/*
 * Parses minisign key and signature files and checks signatures with libsodium. The parsers
 * validate line count, prefixes and decoded lengths before copying fixed-size fields, and return
 * none for anything else. Both verify functions compare key ids first, then pass either the
 * message itself or its 64-byte hash to verify_signed_data, which checks the data signature and
 * then the one over the trusted comment. The file variant differs only in how it obtains those
 * bytes.
 */
#include "platform/updater/minisign.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/base64.h"

namespace zelt::platform {

namespace {

void init_sodium_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A negative result is an error; 1 means already initialised. When this throws, call_once
    // leaves the flag unset and the next call tries again.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

// The lines are views into the text, so it must outlive them. "a\r\nb\n\n" gives "a" and "b":
// carriage returns and trailing empty lines are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this the loop would not end: npos + 1 wraps to 0 and nothing would be removed.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  // Reads exactly N bytes without a check, so callers verify the decoded length first.
  std::copy(bytes.begin(), bytes.begin() + N, out.begin());
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::optional<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  auto lines = lines_of(file_text);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrusted)) return std::nullopt;
  auto raw = base64_decode(lines[1]);
  // 42 bytes are the 2-byte algorithm, the 8-byte key id and the 32-byte key.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return std::nullopt;
  MinisignPublicKey key;
  copy_into(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_into(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

std::optional<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  auto lines = lines_of(file_text);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
    return std::nullopt;
  auto raw = base64_decode(lines[1]);
  // 74 bytes are the 2-byte algorithm, the 8-byte key id and the 64-byte signature.
  if (!raw || raw->size() != 74) return std::nullopt;
  MinisignSignature sig;
  std::string_view alg = std::string_view(*raw).substr(0, 2);
  // Only the case of the second letter tells the hashed form from the legacy one.
  if (alg == "ED") sig.prehashed = true;
  else if (alg != "Ed") return std::nullopt;
  copy_into(sig.key_id, std::string_view(*raw).substr(2, 8));
  copy_into(sig.signature, std::string_view(*raw).substr(10, 64));
  // The comment is kept without its prefix and line ending, because exactly these bytes go into
  // the global signature check.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return std::nullopt;
  copy_into(sig.global_signature, *global);
  return sig;
}

namespace {

// Checks the signature over what was signed (the message itself, or its
// BLAKE2b-512 hash for the default form), then the trusted comment.
SignatureCheck verify_signed_data(const MinisignPublicKey& key, const MinisignSignature& sig, const unsigned char* data,
                                  std::size_t size) {
  // The data comes first, so altered data gives BadSignature even when the comment was altered
  // too.
  if (crypto_sign_verify_detached(sig.signature.data(), data, size, key.key.data()) != 0)
    return SignatureCheck::BadSignature;
  // The global signature covers the file signature followed by the trusted comment.
  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return SignatureCheck::BadTrustedComment;
  return SignatureCheck::Valid;
}

// The hashed form signs a 64-byte hash; the buffers below take their size from this constant.
static_assert(crypto_generichash_BYTES_MAX == 64);

// Uses errno as it stands, so it must be called before anything else can change it.
[[noreturn]] void read_failure() { throw std::system_error(errno, std::generic_category(), "reading the package"); }

}  // namespace

SignatureCheck verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig, std::string_view message) {
  init_sodium_once();
  // A different key id gets its own answer instead of a failed signature check.
  if (sig.key_id != key.key_id) return SignatureCheck::OtherKey;
  const auto* msg = reinterpret_cast<const unsigned char*>(message.data());
  if (!sig.prehashed) return verify_signed_data(key, sig, msg, message.size());
  unsigned char hash[crypto_generichash_BYTES_MAX];
  crypto_generichash(hash, sizeof hash, msg, message.size(), nullptr, 0);
  return verify_signed_data(key, sig, hash, sizeof hash);
}

SignatureCheck verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& sig, int fd,
                                    std::uint64_t size) {
  init_sodium_once();
  if (sig.key_id != key.key_id) return SignatureCheck::OtherKey;
  if (!sig.prehashed) {
    // mmap refuses a length of zero, so an empty file is checked without a mapping.
    if (size == 0) return verify_signed_data(key, sig, nullptr, 0);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) read_failure();
    const SignatureCheck check = verify_signed_data(key, sig, static_cast<const unsigned char*>(mapped), size);
    ::munmap(mapped, size);
    return check;
  }
  // No key and the full 64-byte length, as in verify_minisign, so hashing in pieces gives the same
  // result as hashing at once.
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<unsigned char> piece(1 << 20);
  for (std::uint64_t offset = 0; offset < size;) {
    // With full reads, 2,500,000 bytes come as 1,048,576, 1,048,576 and 402,848. A short read just
    // advances the offset by less.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - offset));
    const ssize_t n = ::pread(fd, piece.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // pread sets no errno at the end of a file, so read_failure would report a stale one.
    if (n == 0) errno = EIO;  // the file ends before its size
    if (n <= 0) read_failure();
    crypto_generichash_update(&state, piece.data(), static_cast<unsigned long long>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  unsigned char hash[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&state, hash, sizeof hash);
  return verify_signed_data(key, sig, hash, sizeof hash);
}

}  // namespace zelt::platform
