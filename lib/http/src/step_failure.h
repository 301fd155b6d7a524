// How the steps of an exchange fail, in one place: each step (resolve,
// connect, TLS, tunnel, request, head, body) ends with its result or a
// step_failure, and the client turns the first one into the failure of the
// phase it is in. The errors themselves, their codes and words are
// http::error and http::error_code (http.h, error.cpp).
#pragma once

#include <boost/system/error_code.hpp>

#include "http/http.h"

namespace http::detail {

// Why a step ended without its result.
struct step_failure {
  error cause;
  bool timed_out = false;
};

inline step_failure timed_out() {
  return step_failure{error(error_code::operation_timed_out), true};
}

// Why reading a response head ended without one.
struct head_failure {
  step_failure why;
  // The stream gave nothing back: not one byte of a response. On a reused
  // connection this is how a peer's close of an idle connection shows, and
  // the request may go again on a new one.
  bool dropped = false;
};

// Whether a read's error is the end of the stream: a TCP FIN, or TLS
// without close_notify (which only some framings may take as the end).
bool is_end_of_stream(const boost::system::error_code& ec);

}  // namespace http::detail
