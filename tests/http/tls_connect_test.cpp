// Connecting and TLS: certificate checks, IPv6, the dual-stack fallback,
// both deadlines, and nothing left behind after a fetch.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "fetch.h"
#include "http/tls_setup.h"
#include "process_counts.h"
#include "test_server.h"

namespace {

using namespace std::chrono_literals;
using test_support::answer_every_request;
using test_support::certificates;
using test_support::fetch;
using test_support::http_response;
using test_support::local;
using test_support::peer;
using test_support::test_server;
using test_support::text_of;

TEST(http_certificates, verified_by_name_and_by_ip_address) {
  auto& certs = certificates();
  struct case_ {
    const char* name;
    const test_support::key_pair_files* identity;
    std::string host;  // as the address writes it
    bool ipv6_server;
    std::string verify_error;  // empty: accepted
  };
  const case_ cases[] = {
      {"name", &certs.localhost, "localhost", false, ""},
      {"IPv4 literal", &certs.localhost, "127.0.0.1", false, ""},
      {"IPv6 literal", &certs.localhost, "[::1]", true, ""},
      {"another host's name", &certs.other_host, "localhost", false, "hostname mismatch"},
      {"another host at an IP", &certs.other_host, "127.0.0.1", false, "IP address mismatch"},
      {"expired", &certs.expired, "localhost", false, "certificate has expired"},
      {"untrusted root", &certs.untrusted, "localhost", false,
       "unable to get local issuer certificate"},
  };
  for (const case_& c : cases) {
    test_server server(answer_every_request(http_response(200, "secret page")), *c.identity,
                       c.ipv6_server);
    const auto r = fetch("https://" + c.host + ":" + std::to_string(server.port()) + "/");
    if (c.verify_error.empty()) {
      ASSERT_TRUE(r) << c.name << ": " << text_of(r);
      EXPECT_EQ(r->body, "secret page");
      continue;
    }
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::request);
    const std::string text = http::describe(r.error().cause);
    const std::string peer = "securing the connection to the site " + c.host + ":" +
                             std::to_string(server.port()) + ": tls handshake failed: ";
    EXPECT_TRUE(text.starts_with(peer)) << c.name << ": " << text;
    EXPECT_NE(text.find(c.verify_error), std::string::npos) << c.name << ": " << text;
    EXPECT_TRUE(server.requests().empty()) << "no request crosses an unverified connection";
  }
}

TEST(http_client_hello, sni_for_names_only_and_no_alpn) {
  struct case_ {
    std::string host;
    bool ipv6_server;
    std::optional<std::string> sni;
  };
  const case_ cases[] = {
      {"localhost", false, "localhost"},
      {"127.0.0.1", false, std::nullopt},
      {"[::1]", true, std::nullopt},
  };
  for (const case_& c : cases) {
    test_server server(answer_every_request(http_response(200, "hello")), certificates().localhost,
                       c.ipv6_server);
    const auto r = fetch("https://" + c.host + ":" + std::to_string(server.port()) + "/");
    ASSERT_TRUE(r) << c.host << ": " << text_of(r);
    const auto hellos = server.client_hellos();
    ASSERT_EQ(hellos.size(), 1u);
    EXPECT_EQ(hellos[0].server_name, c.sni) << c.host;
    EXPECT_FALSE(hellos[0].alpn) << "HTTP/1.1 only: no ALPN offer";
    // The options are the client's own list alone: OpenSSL's default
    // TLS 1.3 middlebox compatibility (a made-up legacy session id) is off.
    EXPECT_EQ(hellos[0].legacy_session_id_size, 0u);
    ASSERT_FALSE(hellos[0].supported_versions.empty());
    EXPECT_EQ(hellos[0].supported_versions.front(), 0x0304u) << "no maximum version";
    EXPECT_EQ(hellos[0].supported_versions.back(), 0x0301u)
        << "minimum TLS 1.0 (unless the system's openssl.cnf raises it)";
  }
}

// What the load of a trust store met, in the words a failed verification
// shows beneath it: the variable that named the path, and why OpenSSL took
// no certificate from it.
TEST(http_trust_store, a_store_that_did_not_load_says_why) {
  const std::string ca = certificates().pki.trusted_ca_file();
  const std::string folder = certificates().pki.folder();
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
    return folder + "/" + name;
  };
  std::string pem;
  {
    std::ifstream in(ca);
    pem.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The CA twice, the second copy with a broken line of base64.
  std::string broken = pem;
  broken[broken.find('\n', broken.find("-----BEGIN")) + 10] = '!';
  const std::string one_bad_block = write("one-bad-block.pem", pem + broken);
  const std::string empty = write("empty.pem", "");
  const std::string garbage = write("garbage.pem", "not a certificate\n");
  const std::string missing = folder + "/missing.pem";
  struct case_ {
    std::string file;
    std::string dir;
    std::optional<std::string> expected;
  };
  const case_ cases[] = {
      {ca, folder, std::nullopt},
      {missing, folder, "SSL_CERT_FILE=" + missing + ": No such file or directory"},
      {empty, folder, "SSL_CERT_FILE=" + empty + ": the file is empty"},
      {folder, folder, "SSL_CERT_FILE=" + folder + ": a directory, not a file of certificates"},
      {garbage, folder, "SSL_CERT_FILE=" + garbage + ": no certificate or crl found"},
      {one_bad_block, folder,
       "SSL_CERT_FILE=" + one_bad_block +
           ": bad base64 decode (one bad certificate block and OpenSSL loads none of the file)"},
      {empty, missing,
       "SSL_CERT_FILE=" + empty + ": the file is empty; SSL_CERT_DIR=" + missing +
           ": No such file or directory"},
      {empty, ca,
       "SSL_CERT_FILE=" + empty + ": the file is empty; SSL_CERT_DIR=" + ca + ": not a directory"},
  };
  for (const case_& c : cases) {
    ::setenv("SSL_CERT_FILE", c.file.c_str(), 1);
    ::setenv("SSL_CERT_DIR", c.dir.c_str(), 1);
    const auto loaded = http::detail::load_default_trust_store();
    ASSERT_TRUE(loaded) << http::describe(loaded.error());
    EXPECT_EQ(loaded->not_loaded, c.expected) << c.file;
  }
  ::setenv("SSL_CERT_FILE", ca.c_str(), 1);
  ::unsetenv("SSL_CERT_DIR");
}

// The trust store is read once per process; verification is not. A server
// whose certificate turns into one from a root nobody trusts fails the next
// fetch, after fetches that passed, in the same process.
TEST(http_trust_store, shared_store_still_verifies_every_connection) {
  auto& certs = certificates();
  test_server server(answer_every_request(http_response(200, "page")), certs.localhost);
  for (int i = 0; i < 3; ++i) {
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << "fetch " << i << ": " << text_of(r);
  }
  server.use_identity(certs.untrusted);
  const auto r = fetch(local(server.port()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().phase, http::failure_phase::request);
  const std::string text = http::describe(r.error().cause);
  EXPECT_NE(text.find("unable to get local issuer certificate"), std::string::npos) << text;
  EXPECT_EQ(server.requests().size(), 3u) << "no request crosses the unverified connection";
  server.use_identity(certs.localhost);
  EXPECT_TRUE(fetch(local(server.port()))) << "and a trusted certificate passes again";
}

// A client that keeps the session of its first connection and offers it on
// the second; true when the server resumed it.
bool resumes_a_kept_session(std::uint16_t port) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_SESSION* kept = nullptr;
  bool resumed = false;
  for (int round = 0; round < 2; ++round) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (kept) SSL_set_session(ssl, kept);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && SSL_connect(ssl) == 1) {
      resumed = SSL_session_reused(ssl) == 1;
      // TLS 1.3 tickets come after the handshake: read the answer first.
      const std::string request = "GET / HTTP/1.1\r\nhost: localhost\r\n\r\n";
      SSL_write(ssl, request.data(), static_cast<int>(request.size()));
      char answer_bytes[256];
      SSL_read(ssl, answer_bytes, sizeof answer_bytes);
      if (!kept) kept = SSL_get1_session(ssl);
      SSL_shutdown(ssl);  // a session ended without close_notify is not resumable
    }
    SSL_free(ssl);
    ::close(fd);
  }
  SSL_SESSION_free(kept);
  SSL_CTX_free(ctx);
  return resumed;
}

// Nothing of one fetch's TLS survives into the next: each makes a full
// handshake against a server that would resume a session offered to it.
TEST(http_trust_store, no_session_is_resumed_across_fetches) {
  test_server server(answer_every_request(http_response(200, "page")), certificates().localhost);
  ASSERT_TRUE(resumes_a_kept_session(server.port())) << "the server resumes kept sessions";
  for (int i = 0; i < 4; ++i) {
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << text_of(r);
  }
  const std::vector<bool> resumed = server.resumed_handshakes();
  ASSERT_EQ(resumed.size(), 6u);
  EXPECT_EQ(std::vector<bool>(resumed.begin() + 2, resumed.end()), std::vector<bool>(4, false));
}
// A failure to reach a peer names it: the proxy or the site, by the host
// and port that failed.
TEST(http_connect, a_refused_or_unresolved_peer_is_named) {
  const std::uint16_t nobody = test_support::free_loopback_port();
  const std::string port = std::to_string(nobody);
  http::client_options via_refused_proxy;
  via_refused_proxy.proxy_for = [nobody](const url::url_record&) {
    return http::proxy_endpoint{false, "127.0.0.1", nobody, std::string("agent:hunter2")};
  };
  http::client_options via_unknown_proxy;
  via_unknown_proxy.proxy_for = [](const url::url_record&) {
    return http::proxy_endpoint{false, "proxy.invalid", 3128, std::nullopt};
  };
  const auto unknown = [](const std::string& host, std::uint16_t) -> http::resolve_result {
    if (host.ends_with(".invalid"))
      return std::unexpected(std::string("Name or service not known"));
    return std::vector<std::string>{"127.0.0.1"};
  };
  struct case_ {
    std::string address;
    const http::client_options* options;
    std::string expected;
  };
  const http::client_options direct;
  const case_ cases[] = {
      {"https://127.0.0.1:" + port + "/", &direct,
       "connecting to the site 127.0.0.1:" + port + ": tcp connect error: Connection refused"},
      {"https://github.com/x", &via_refused_proxy,
       "connecting to the proxy 127.0.0.1:" + port + ": tcp connect error: Connection refused"},
      {"https://nowhere.invalid/", &direct,
       "resolving the site nowhere.invalid: dns error: Name or service not known"},
      {"https://github.com/x", &via_unknown_proxy,
       "resolving the proxy proxy.invalid: dns error: Name or service not known"},
  };
  for (const case_& c : cases) {
    const auto r = fetch(c.address, *c.options, unknown);
    ASSERT_FALSE(r) << c.expected;
    EXPECT_EQ(r.error().phase, http::failure_phase::request);
    EXPECT_EQ(http::describe(r.error().cause), c.expected);
  }
}

TEST(http_connect, an_answer_without_addresses_connects_nowhere) {
  const auto r = fetch("https://nowhere.invalid/", {}, [](const std::string&, std::uint16_t) {
    return http::resolve_result(std::vector<std::string>{});
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().phase, http::failure_phase::request);
  EXPECT_EQ(http::describe(r.error().cause),
            "resolving the site nowhere.invalid: dns error: no addresses for host");
}

// An IPv6 listener on ::1 whose accept queue is full: Linux drops further
// SYNs, so a connect to it neither succeeds nor fails for a long while.
class silent_ipv6_port {
 public:
  explicit silent_ipv6_port(std::uint16_t port) {
    listener_ = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(port);
    ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
          ::listen(listener_, 0) == 0;
    filler_ = ::socket(AF_INET6, SOCK_STREAM, 0);
    ok_ = ok_ && ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~silent_ipv6_port() {
    ::close(filler_);
    ::close(listener_);
  }
  bool ok() const { return ok_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  bool ok_ = false;
};

http::stand_in_resolver resolving_to(std::vector<std::string> addresses) {
  return [addresses](const std::string& host, std::uint16_t) -> http::resolve_result {
    EXPECT_EQ(host, "localhost");
    return addresses;
  };
}

TEST(http_connect, other_family_starts_300_ms_after_a_silent_first_family) {
  test_server server(answer_every_request(http_response(200, "by IPv4")), certificates().localhost);
  silent_ipv6_port silent(server.port());
  ASSERT_TRUE(silent.ok()) << "could not set up a silent [::1] port";
  const auto start = std::chrono::steady_clock::now();
  const auto r = fetch(local(server.port()), {}, resolving_to({"::1", "127.0.0.1"}));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "by IPv4");
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 3s);
}

TEST(http_connect, other_family_starts_at_once_when_the_first_has_failed) {
  test_server server(answer_every_request(http_response(200, "by IPv4")), certificates().localhost);
  // Nothing listens on [::1] at this port: refused at once.
  const auto start = std::chrono::steady_clock::now();
  const auto r = fetch(local(server.port()), {}, resolving_to({"::1", "::1", "127.0.0.1"}));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_LT(took, 250ms);
}

TEST(http_connect, within_a_family_addresses_are_tried_in_order) {
  test_server server(answer_every_request(http_response(200, "by IPv6")), certificates().localhost,
                     true);
  // 127.0.0.2 refuses; the IPv6 address, second family, comes at once after.
  const auto r = fetch(local(server.port()), {}, resolving_to({"127.0.0.2", "127.0.0.3", "::1"}));
  ASSERT_TRUE(r) << text_of(r);
  EXPECT_EQ(r->body, "by IPv6");
}

TEST(http_deadlines, head_and_body_each_have_their_own) {
  http::client_options options;
  options.head_timeout = 1000ms;
  options.body_timeout = 1000ms;
  // Head after 600 ms, body over another 600 ms: both in time.
  test_server slow_but_fine(
      [](peer& p) {
        if (!p.read_head() || !p.pause(600ms)) return;
        p.write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
        if (!p.pause(600ms)) return;
        p.write("cd");
        p.close_notify();
      },
      certificates().localhost);
  const auto fine = fetch(local(slow_but_fine.port()), options);
  ASSERT_TRUE(fine) << text_of(fine);
  EXPECT_EQ(fine->body, "abcd");

  test_server late_head(
      [](peer& p) {
        if (p.read_head()) p.pause(5s);
      },
      certificates().localhost);
  auto start = std::chrono::steady_clock::now();
  const auto head = fetch(local(late_head.port()), options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().phase, http::failure_phase::request);
  EXPECT_EQ(http::describe(head.error().cause), "operation timed out");

  test_server late_body(
      [](peer& p) {
        if (!p.read_head()) return;
        p.write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
        p.pause(5s);
      },
      certificates().localhost);
  start = std::chrono::steady_clock::now();
  const auto body = fetch(local(late_body.port()), options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().phase, http::failure_phase::body_timeout);
  EXPECT_EQ(http::describe(body.error().cause), "operation timed out");
}

TEST(http_deadlines, a_stalled_resolve_handshake_or_request_write_times_out) {
  http::client_options options;
  options.head_timeout = 500ms;
  // A resolver that answers after the deadline (getaddrinfo cannot be
  // stopped: the fetch waits for it, then says it timed out).
  const http::stand_in_resolver slow_resolver = [](const std::string&,
                                                   std::uint16_t) -> http::resolve_result {
    std::this_thread::sleep_for(800ms);
    return std::vector<std::string>{"127.0.0.1"};
  };
  // A plain TCP peer that never answers the ClientHello.
  test_server silent([](peer& p) { p.pause(5s); });
  // A peer that never reads: the request outgrows the socket buffers.
  test_server deaf([](peer& p) { p.pause(5s); });
  struct case_ {
    const char* name;
    std::string address;
    http::stand_in_resolver resolver;
    std::string cause;
  };
  const case_ cases[] = {
      {"resolve", local(silent.port()), slow_resolver,
       "operation timed out: resolving the site localhost"},
      {"handshake",
       local(silent.port()),
       {},
       "operation timed out: securing the connection to the site localhost:" +
           std::to_string(silent.port())},
      // Once connected, a deadline is the fetch's alone.
      {"request write",
       "http://127.0.0.1:" + std::to_string(deaf.port()) + "/" +
           std::string(test_support::more_than_socket_buffers_hold, 'a'),
       {},
       "operation timed out"},
  };
  for (const case_& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto r = fetch(c.address, options, c.resolver);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.name;
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().phase, http::failure_phase::request) << c.name;
    EXPECT_EQ(http::describe(r.error().cause), c.cause) << c.name;
  }
}

TEST(http_deadlines, the_head_deadline_spans_every_redirect) {
  http::client_options options;
  options.head_timeout = 1000ms;
  test_server server(
      [](peer& p) {
        while (auto head = p.read_head()) {
          if (!p.pause(400ms)) return;
          p.write(http_response(302, "", {"Location: /more"}));
        }
      },
      certificates().localhost);
  const auto r = fetch(local(server.port()), options);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().phase, http::failure_phase::request);
  EXPECT_EQ(http::describe(r.error().cause),
            "operation timed out: reading the response of the redirect target localhost:" +
                std::to_string(server.port()));
  EXPECT_LE(server.requests().size(), 3u);
}

TEST(http_lifecycle, no_thread_or_descriptor_outlives_a_fetch) {
  test_server server(answer_every_request(http_response(200, "page")), certificates().localhost);
  // The first fetch sets up OpenSSL for the process. The server closes its
  // side of each connection on its own thread, so descriptors are counted
  // once it has had a moment.
  ASSERT_TRUE(fetch(local(server.port())));
  std::this_thread::sleep_for(100ms);
  const std::size_t threads = test_support::threads();
  const std::size_t descriptors = test_support::open_descriptors();
  constexpr int fetches = 1000;
  for (int i = 0; i < fetches; ++i) {
    // A name, so that every fetch runs a resolver thread.
    const auto r = fetch(local(server.port()));
    ASSERT_TRUE(r) << i << ": " << text_of(r);
    ASSERT_EQ(test_support::threads(), threads) << "after fetch " << i;
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(test_support::open_descriptors(), descriptors);
  EXPECT_EQ(server.connections(), static_cast<std::size_t>(fetches + 1));
}

}  // namespace
