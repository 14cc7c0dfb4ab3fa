#include "git_sync/remote/git_tls_stream.h"

#include <arpa/inet.h>
#include <git2.h>
#include <git2/sys/stream.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>

#include <fmt/format.h>

#include "git_sync/remote/git_stream.h"

namespace zelt::git_sync {

namespace {

// Debian's bundle of the system's trusted authorities.
constexpr const char* kSystemTrustBundle = "/etc/ssl/certs/ca-certificates.crt";

struct TlsConnection {
  git_stream parent;  // first, as libgit2 requires
  git_stream* socket = nullptr;
  std::string host;  // as the certificate must name it: without IPv6 brackets
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  bool handshake_done = false;
  std::string der;  // the server's certificate, for libgit2's certificate callback
  git_cert_x509 certificate{};
};

TlsConnection* tls_of(git_stream* stream) { return reinterpret_cast<TlsConnection*>(stream); }

bool is_ip_literal(const std::string& host) {
  unsigned char address[16];
  return ::inet_pton(AF_INET, host.c_str(), address) == 1 || ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// OpenSSL's oldest queued reason, or `fallback`; the queue is emptied.
std::string openssl_reason(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// The handshake failed because the server offers no TLS version this side
// takes (1.2 or newer): it chose an older one, or said so in its alert.
bool refuses_for_its_version(unsigned long code) {
  if (ERR_GET_LIB(code) != ERR_LIB_SSL) return false;
  const int reason = ERR_GET_REASON(code);
  return reason == SSL_R_UNSUPPORTED_PROTOCOL || reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION ||
         reason == SSL_R_VERSION_TOO_LOW;
}

int tls_fail(std::string message) {
  git_error_set_str(GIT_ERROR_SSL, message.c_str());
  return -1;
}

// Socket I/O for OpenSSL: the stream underneath carries the limits and the
// notes of what went wrong.
int bio_write(BIO* bio, const char* data, int len) {
  auto* socket = static_cast<git_stream*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const ssize_t n = socket->write(socket, data, static_cast<size_t>(len), 0);
  return n < 0 ? -1 : static_cast<int>(n);
}

int bio_read(BIO* bio, char* data, int len) {
  auto* socket = static_cast<git_stream*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const ssize_t n = socket->read(socket, data, static_cast<size_t>(len));
  return n < 0 ? -1 : static_cast<int>(n);
}

long bio_ctrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int bio_create(BIO* bio) {
  BIO_set_init(bio, 1);
  BIO_set_data(bio, nullptr);
  return 1;
}

int bio_destroy(BIO* bio) { return bio ? 1 : 0; }

BIO_METHOD* socket_bio_method() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zelt git socket");
    if (!m) return m;
    BIO_meth_set_write(m, bio_write);
    BIO_meth_set_read(m, bio_read);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_create(m, bio_create);
    BIO_meth_set_destroy(m, bio_destroy);
    return m;
  }();
  return method;
}

// A client context that trusts the operation's authorities and checks every
// server: the configured CA file when there is one (it must load), else the
// system's bundle (OpenSSL's own default places when the bundle is missing).
SSL_CTX* make_client_context(std::string& error) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) {
    error = openssl_reason("no TLS context could be made");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_mode(context, SSL_MODE_AUTO_RETRY);
  // HTTP frames every answer itself; a server that closes without TLS's own
  // goodbye (many do) ends the stream like a plain close.
  SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_IGNORE_UNEXPECTED_EOF);
  const std::filesystem::path configured = current_trust_file();
  std::error_code ec;
  bool loaded = false;
  if (!configured.empty()) {
    loaded = SSL_CTX_load_verify_locations(context, configured.c_str(), nullptr) == 1;
    if (!loaded) error = fmt::format("the certificate authorities in {} could not be read", configured.string());
  } else if (std::filesystem::exists(kSystemTrustBundle, ec)) {
    loaded = SSL_CTX_load_verify_locations(context, kSystemTrustBundle, nullptr) == 1;
    if (!loaded) error = fmt::format("the system's certificate authorities in {} could not be read", kSystemTrustBundle);
  } else {
    loaded = SSL_CTX_set_default_verify_paths(context) == 1;
    if (!loaded) error = "the system's certificate authorities could not be found";
  }
  ERR_clear_error();
  if (!loaded) {
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

// The certificate failed its check: why, in libgit2's error, and
// GIT_ECERTIFICATE. A certificate for other names or addresses is noted apart
// from one nobody vouches for: the user's next step differs.
int certificate_refused(TlsConnection& s, long verify_result) {
  ERR_clear_error();
  const std::string reason = X509_verify_cert_error_string(verify_result);
  if (verify_result == X509_V_ERR_HOSTNAME_MISMATCH || verify_result == X509_V_ERR_IP_ADDRESS_MISMATCH) {
    note_certificate_mismatch(s.host);
    git_error_set_str(GIT_ERROR_SSL, reason.c_str());
  } else {
    git_error_set_str(GIT_ERROR_SSL, fmt::format("the certificate of {} could not be verified: {}", s.host, reason).c_str());
  }
  return GIT_ECERTIFICATE;
}

int tls_connect(git_stream* stream) {
  TlsConnection& s = *tls_of(stream);
  if (s.socket->connect(s.socket) < 0) return -1;
  std::string error;
  s.context = make_client_context(error);
  if (!s.context) return tls_fail(error);
  BIO_METHOD* method = socket_bio_method();
  s.ssl = SSL_new(s.context);
  BIO* bio = method ? BIO_new(method) : nullptr;
  if (!s.ssl || !bio) {
    if (bio) BIO_free(bio);
    return tls_fail(openssl_reason("no TLS connection could be made"));
  }
  BIO_set_data(bio, s.socket);
  SSL_set_bio(s.ssl, bio, bio);

  // An address is checked against the IP entries and sent no server name
  // (TLS allows host names only there); a host name against the name entries.
  // A name only in the subject's common name does not count: certificates
  // name their hosts in subjectAltName, and browsers take nothing else.
  X509_VERIFY_PARAM* param = SSL_get0_param(s.ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  const bool set = is_ip_literal(s.host)
                       ? X509_VERIFY_PARAM_set1_ip_asc(param, s.host.c_str()) == 1
                       : SSL_set_tlsext_host_name(s.ssl, s.host.c_str()) == 1 &&
                             X509_VERIFY_PARAM_set1_host(param, s.host.c_str(), s.host.size()) == 1;
  if (!set) return tls_fail(openssl_reason(fmt::format("{} cannot be checked against a certificate", s.host)));

  if (SSL_connect(s.ssl) != 1) {
    const long verified = SSL_get_verify_result(s.ssl);
    if (verified != X509_V_OK) return certificate_refused(s, verified);
    if (refuses_for_its_version(ERR_peek_error())) note_old_tls_version(s.host);
    return tls_fail(fmt::format("the TLS handshake with {} failed: {}", s.host,
                                openssl_reason("the connection ended during the handshake")));
  }
  // The handshake cannot end well without a verified certificate; make sure.
  X509* peer = SSL_get1_peer_certificate(s.ssl);
  const long verified = SSL_get_verify_result(s.ssl);
  if (!peer || verified != X509_V_OK) {
    if (peer) X509_free(peer);
    return certificate_refused(s, peer ? verified : X509_V_ERR_UNSPECIFIED);
  }
  unsigned char* der = nullptr;
  const int der_len = i2d_X509(peer, &der);
  X509_free(peer);
  if (der_len > 0) {
    s.der.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(der_len));
    OPENSSL_free(der);
  }
  s.handshake_done = true;
  return 0;
}

int tls_certificate(git_cert** out, git_stream* stream) {
  TlsConnection& s = *tls_of(stream);
  if (!s.handshake_done) return tls_fail("no certificate before the TLS handshake");
  s.certificate.parent.cert_type = GIT_CERT_X509;
  s.certificate.data = s.der.data();
  s.certificate.len = s.der.size();
  *out = &s.certificate.parent;
  return 0;
}

ssize_t tls_read(git_stream* stream, void* data, size_t len) {
  TlsConnection& s = *tls_of(stream);
  const int n = SSL_read(s.ssl, data, len > INT_MAX ? INT_MAX : static_cast<int>(len));
  if (n > 0) return n;
  const int why = SSL_get_error(s.ssl, n);
  if (why == SSL_ERROR_ZERO_RETURN) return 0;
  return tls_fail(fmt::format("reading from {} over TLS failed: {}", s.host, openssl_reason("the connection broke")));
}

ssize_t tls_write(git_stream* stream, const char* data, size_t len, int) {
  TlsConnection& s = *tls_of(stream);
  size_t done = 0;
  while (done < len) {
    const size_t left = len - done;
    const int n = SSL_write(s.ssl, data + done, left > INT_MAX ? INT_MAX : static_cast<int>(left));
    if (n <= 0)
      return tls_fail(fmt::format("writing to {} over TLS failed: {}", s.host, openssl_reason("the connection broke")));
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int tls_close(git_stream* stream) {
  TlsConnection& s = *tls_of(stream);
  if (s.ssl && s.handshake_done) (void)SSL_shutdown(s.ssl);
  ERR_clear_error();
  s.handshake_done = false;
  return s.socket->close(s.socket);
}

void tls_free(git_stream* stream) {
  TlsConnection* s = tls_of(stream);
  if (s->ssl) SSL_free(s->ssl);  // frees the BIO with it
  if (s->context) SSL_CTX_free(s->context);
  s->socket->free(s->socket);
  delete s;
}

int tls_new(git_stream** out, const char* host, const char* port) {
  git_stream* socket = nullptr;
  if (open_git_socket(&socket, host, port) < 0) return -1;
  auto* s = new (std::nothrow) TlsConnection{};
  if (!s) {
    socket->free(socket);
    return tls_fail("out of memory for a TLS connection");
  }
  s->parent.version = GIT_STREAM_VERSION;
  s->parent.encrypted = 1;
  s->parent.connect = tls_connect;
  s->parent.certificate = tls_certificate;
  s->parent.read = tls_read;
  s->parent.write = tls_write;
  s->parent.close = tls_close;
  s->parent.free = tls_free;
  s->socket = socket;
  std::string name = host;
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  s->host = std::move(name);
  *out = &s->parent;
  return 0;
}

}  // namespace

void register_git_tls_stream() {
  git_stream_registration registration{};
  registration.version = GIT_STREAM_VERSION;
  registration.init = tls_new;
  git_stream_register(GIT_STREAM_TLS, &registration);
}

}  // namespace zelt::git_sync
