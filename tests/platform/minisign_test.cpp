/*
 * Signs data with two test key pairs, reads keys and signatures back from their text form and
 * compares the verdict of verification. The check helper carries that whole path; the later tests
 * alter a parsed signature, a parsed key or the raw text between the steps.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "platform/updater/minisign.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using platform::SignatureCheck;

struct Keys {
  testing::TempDir dir;
  testing::MinisignKeyPair ours{dir / "ours"};
  testing::MinisignKeyPair theirs{dir / "theirs"};
};

platform::MinisignPublicKey key_of(const testing::MinisignKeyPair& pair) {
  auto file = base64_decode(pair.configured_pubkey());
  auto key = platform::parse_minisign_public_key(*file);
  EXPECT_TRUE(key);
  return *key;
}

// Takes signed and checked bytes separately, so a caller can vary the data or the key after
// signing. A legacy signature must parse as not prehashed.
SignatureCheck check(const testing::MinisignKeyPair& signer, const testing::MinisignKeyPair& verifier,
                     std::string_view signed_bytes, std::string_view checked_bytes, bool legacy) {
  auto sig = platform::parse_minisign_signature(signer.sign(signed_bytes, legacy));
  EXPECT_TRUE(sig);
  EXPECT_EQ(sig->prehashed, !legacy);
  return platform::verify_minisign(key_of(verifier), *sig, checked_bytes);
}

TEST(MinisignTest, BothFormsVerifyAndCatchEveryChange) {
  Keys k;
  const std::string bytes = "package bytes\n" + std::string(1000, 'x');
  std::string tampered = bytes;
  // Flips one bit within the run of x, which starts at offset 14: an x becomes a y and the length
  // stays the same.
  tampered[500] ^= 1;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    EXPECT_EQ(check(k.ours, k.ours, bytes, bytes, legacy), SignatureCheck::Valid);
    EXPECT_EQ(check(k.ours, k.ours, bytes, tampered, legacy), SignatureCheck::BadSignature);
    EXPECT_EQ(check(k.ours, k.ours, bytes, bytes + "!", legacy), SignatureCheck::BadSignature);
    EXPECT_EQ(check(k.theirs, k.ours, bytes, bytes, legacy), SignatureCheck::OtherKey);
  }
}

TEST(MinisignTest, ForgedTrustedCommentAndBorrowedKeyIdFail) {
  Keys k;
  std::string text = k.ours.sign("data", false, "timestamp:1 file:zelt.tar.gz");
  auto sig = platform::parse_minisign_signature(text);
  ASSERT_TRUE(sig);
  EXPECT_EQ(sig->trusted_comment, "timestamp:1 file:zelt.tar.gz");
  // The signature over the data still holds, so only the check of the trusted comment can refuse
  // this.
  sig->trusted_comment = "timestamp:2 file:zelt.tar.gz";
  EXPECT_EQ(platform::verify_minisign(key_of(k.ours), *sig, "data"), SignatureCheck::BadTrustedComment);

  // Another key that claims our key id still does not verify.
  auto impostor = key_of(k.theirs);
  // With equal ids the verdict can no longer be OtherKey, so the signature itself has to fail.
  impostor.key_id = key_of(k.ours).key_id;
  auto genuine = platform::parse_minisign_signature(k.ours.sign("data"));
  EXPECT_EQ(platform::verify_minisign(impostor, *genuine, "data"), SignatureCheck::BadSignature);
}

TEST(MinisignTest, MalformedFilesAreNotRead) {
  Keys k;
  std::string pub = *base64_decode(k.ours.configured_pubkey());
  EXPECT_TRUE(platform::parse_minisign_public_key(pub));
  EXPECT_FALSE(platform::parse_minisign_public_key(pub.substr(pub.find('\n') + 1)));  // key line alone
  EXPECT_FALSE(platform::parse_minisign_public_key("untrusted comment: x\nRWQ=\n"));
  EXPECT_FALSE(platform::parse_minisign_public_key(""));

  std::string sig = k.ours.sign("data");
  EXPECT_TRUE(platform::parse_minisign_signature(sig));
  // The search runs from the end because "untrusted comment" in the first line contains the same
  // words, and a forward search would cut there.
  EXPECT_FALSE(platform::parse_minisign_signature(sig.substr(0, sig.rfind("trusted comment"))));
  std::string other_alg = sig;
  auto line = other_alg.find('\n') + 1;
  // Three Base64 characters hold 18 bits, enough to cover both algorithm bytes.
  other_alg.replace(line, 3, "RUX");  // "ED" becomes another algorithm name
  EXPECT_FALSE(platform::parse_minisign_signature(other_alg));
}

}  // namespace
}  // namespace zelt
