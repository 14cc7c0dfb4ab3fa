#pragma once
// TLS under every git connection, over OpenSSL and our own socket stream.
// Debian's libgit2 is built on mbedTLS 2.28, which matches a certificate's
// name entries only: a server reached by its IP address, whose certificate
// names that address as an IP entry (as certificates for addresses do), would
// be refused. This stream checks the chain against the operation's trust (the
// system's bundle, or the configured CA file) and the address against the IP
// entries, a host name against the name entries; verification is never off.
namespace zelt::git_sync {

// Registers the stream as libgit2's TLS stream (called once by ensure_git_library).
void register_git_tls_stream();

}  // namespace zelt::git_sync
