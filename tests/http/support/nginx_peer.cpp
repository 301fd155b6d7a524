#include "nginx_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "test_server.h"

extern char** environ;

namespace test_support {

namespace {

bool accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

nginx_peer::nginx_peer(const key_pair_files& identity, const std::string& page) {
  if (::access(nginx_binary, X_OK) != 0) {
    failure_ = std::string(nginx_binary) + " is not installed";
    return;
  }
  std::string pattern =
      (std::filesystem::temp_directory_path() / "authorsift-nginx-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    failure_ = "mkdtemp failed";
    return;
  }
  folder_ = pattern;
  // nginx's workers drop root for an unprivileged user, who must read the page.
  std::filesystem::permissions(folder_, std::filesystem::perms(0755));
  std::filesystem::create_directories(folder_ + "/www/chunked");
  std::ofstream(folder_ + "/www/page.html", std::ios::binary) << page;
  std::ofstream(folder_ + "/www/chunked/page.html", std::ios::binary) << page;
  port_ = free_loopback_port();
  const std::string& d = folder_;
  std::ofstream(d + "/nginx.conf")
      << "worker_processes 1;\n"
      << "daemon off;\n"
      << "pid " << d << "/nginx.pid;\n"
      << "error_log " << d << "/error.log warn;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "  access_log off;\n"
      << "  client_body_temp_path " << d << "/body;\n"
      << "  proxy_temp_path " << d << "/proxy;\n"
      << "  fastcgi_temp_path " << d << "/fastcgi;\n"
      << "  uwsgi_temp_path " << d << "/uwsgi;\n"
      << "  scgi_temp_path " << d << "/scgi;\n"
      << "  types { text/html html; }\n"
      << "  charset utf-8;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port_ << " ssl;\n"
      << "    server_name localhost;\n"
      << "    ssl_certificate " << identity.cert_file << ";\n"
      << "    ssl_certificate_key " << identity.key_file << ";\n"
      << "    root " << d << "/www;\n"
      << "    location /chunked/ { ssi on; }\n"
      << "    location = /redirect { return 302 /chunked/page.html; }\n"
      << "  }\n"
      << "}\n";
  const std::string conf = d + "/nginx.conf";
  const char* argv[] = {nginx_binary, "-p", d.c_str(), "-c", conf.c_str(), nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // nginx ends with the thread that started it, however that ends: a
    // signal, or a flag parser that exits, leaves no server behind. Only
    // async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::execve(nginx_binary, const_cast<char**>(argv), environ);
    ::_exit(127);
  }
  if (pid < 0) {
    failure_ = "could not start nginx";
    return;
  }
  pid_ = pid;
  for (int i = 0; i < 200 && !accepts(port_); ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream log(d + "/error.log");
      failure_ = "nginx exited: " + std::string(std::istreambuf_iterator<char>(log), {});
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

nginx_peer::~nginx_peer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace test_support
