#pragma once
// minisign signatures (Ed25519), as release packages carry them. Both forms are
// read: the legacy one ("Ed", signed over the file itself) and the default one
// of current minisign ("ED", signed over the file's BLAKE2b-512 hash).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::platform {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// A public-key file: an "untrusted comment:" line, then the Base64 key line.
std::optional<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
// A signature file: untrusted comment, signature line, "trusted comment:" line,
// global signature line.
std::optional<MinisignSignature> parse_minisign_signature(std::string_view file_text);

enum class SignatureCheck {
  Valid,
  OtherKey,           // signed, but not by this key
  BadSignature,       // the bytes are not the ones that were signed
  BadTrustedComment,  // the trusted comment was altered
};

// Checks the signature over exactly these bytes, then the trusted comment.
SignatureCheck verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                               std::string_view message);
// The same over the first `size` bytes of an open file, read piece by piece
// for the default form; the legacy form signs the bytes themselves, which are
// mapped rather than read into memory. Throws std::system_error when the file
// cannot be read.
SignatureCheck verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature, int fd,
                                    std::uint64_t size);

}  // namespace zelt::platform
