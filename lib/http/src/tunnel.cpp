// The CONNECT request and the judgement of the proxy's reply. Both are pure
// so that they can be held against their bytes and fuzzed on their own.
#include <string>

#include "http/http_internal.h"
#include "request.h"

namespace http {

std::string connect_request(std::string_view host, std::uint16_t port,
                            const std::optional<std::string>& basic_credentials) {
  std::string authority(host);
  authority += ':';
  authority += std::to_string(port);
  std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  if (basic_credentials) {
    request += "Proxy-Authorization: Basic ";
    request += detail::base64(*basic_credentials);
    request += "\r\n";
  }
  request += "\r\n";
  return request;
}

std::expected<tunnel_progress, error_code> judge_tunnel_reply(std::string_view received,
                                                              bool at_eof) {
  if (at_eof) return std::unexpected(error_code::unexpected_eof_while_tunneling);
  // TCP may cut the reply anywhere, so a read that ends before the status
  // code is complete is no verdict yet.
  if (received.size() < 12) return tunnel_progress::need_more;
  const std::string_view start = received.substr(0, 12);
  if (start == "HTTP/1.1 200" || start == "HTTP/1.0 200") {
    if (received.ends_with("\r\n\r\n")) return tunnel_progress::open;
    if (received.size() >= tunnel_reply_buffer_size) {
      return std::unexpected(error_code::proxy_headers_too_long);
    }
    return tunnel_progress::need_more;
  }
  if (start == "HTTP/1.1 407") return std::unexpected(error_code::proxy_authentication_required);
  return std::unexpected(error_code::unsuccessful_tunnel);
}

}  // namespace http
