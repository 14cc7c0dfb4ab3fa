#pragma once
// The socket under every git connection. libgit2 1.5 has no network time
// limits, so a server that accepts and never answers would hold a sync (and
// the sync lock) until the program quits. This stream, registered as libgit2's
// standard stream (its TLS stream is built on the standard one), connects with
// a limit and fails a read or a write that moves no byte for too long. It also
// notes its own failures for the operation under way: under TLS they come back
// from libgit2 as class SSL, indistinguishable from a rejected certificate.
// And it connects only to the remote's own server: libgit2 1.5 follows a
// redirect to another origin even when told to follow none, so the stream
// itself refuses any other host or port.
#include <git2.h>
#include <git2/sys/stream.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::git_sync {

struct GitStreamLimits {
  std::chrono::milliseconds connect{30'000};
  std::chrono::milliseconds idle{120'000};
};

// Registers the stream with libgit2 (called once by ensure_git_library).
void register_git_stream();

// One fetch or push on the calling thread with the remote at `remote_url`:
// the streams it opens take these limits, connect only to that remote's host
// and port (as the URL standard reads the address; an address without a host
// lets nothing connect), trust the authorities of `ca_file` (empty: the
// system's), and the failures they note belong to it. Not nested.
class GitNetworkOperation {
 public:
  GitNetworkOperation(GitStreamLimits limits, std::filesystem::path ca_file, std::string_view remote_url);
  ~GitNetworkOperation();
  GitNetworkOperation(const GitNetworkOperation&) = delete;
  GitNetworkOperation& operator=(const GitNetworkOperation&) = delete;
};

// The first failure the stream noted during the calling thread's current
// operation ("connecting to 127.0.0.1:443 timed out", the system's message).
std::optional<std::string> noted_stream_failure();

// A new socket stream to host and port, with the current operation's limits
// (the TLS stream is built on it). 0, or -1 with libgit2's error set.
int open_git_socket(git_stream** out, const char* host, const char* port);

// The CA file the current operation trusts; empty: the system's bundle.
std::filesystem::path current_trust_file();

// The server's certificate did not name the host or address connected to
// (noted by the TLS stream), and which one it was.
void note_certificate_mismatch(std::string host);
std::optional<std::string> noted_certificate_mismatch();

// The server at this host offered only TLS versions older than 1.2 (noted by
// the TLS stream): no certificate was looked at.
void note_old_tls_version(std::string host);
std::optional<std::string> noted_old_tls_version();

// How many streams this process has opened (a test's proof that libgit2 uses
// this stream under TLS too).
std::size_t git_streams_opened();

}  // namespace zelt::git_sync
