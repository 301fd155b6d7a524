// Name resolution off the driving thread and the dual-stack connect.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <expected>
#include <string>
#include <vector>

#include "event_loop.h"
#include "http/http_internal.h"
#include "step_failure.h"

namespace http::detail {

using tcp = asio::ip::tcp;

// The addresses of `host` (a name, an IPv4 literal, or an IPv6 literal with
// or without brackets). A literal is used as it is; a name is resolved with
// getaddrinfo (or `stand_in` when it is set) on a thread of its own that has
// ended when this returns.
std::expected<std::vector<tcp::endpoint>, step_failure> resolve(asio::io_context& io,
                                                                const std::string& host,
                                                                std::uint16_t port,
                                                                const stand_in_resolver& stand_in,
                                                                clock::time_point deadline);

// Connects to the first of `endpoints` that accepts, trying the group of the
// first endpoint's family in order at once and the other family's group 300
// ms later, or as soon as the first group has failed. The first connection
// made wins. TCP_NODELAY is set on it.
std::expected<tcp::socket, step_failure> connect_dual_stack(
    asio::io_context& io, const std::vector<tcp::endpoint>& endpoints, clock::time_point deadline);

// The host without the brackets of an IPv6 literal.
std::string_view unbracketed(std::string_view host);

}  // namespace http::detail
