#pragma once
// Calls made side by side, each against an HTTP test server of its own that drips a long answer:
// a byte each kDripMs, far below any wait a test sets, and more than a minute for the whole of
// it, so only a whole-call limit ends a call before the server does. Side by side, the calls
// last as long as the longest of them, not their sum. A server whose call outlives `bound` is
// stopped, which ends that call.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

constexpr int kDripMs = 10;

struct DrippedCall {
  std::string BaseURL;  // "http://127.0.0.1:<port>" of the call's own server
  String Outcome;       // what the call answered
  std::chrono::steady_clock::duration Took{};
  bool Outlived = false;  // its server was stopped at the bound
  int Requests = 0;       // requests its server received
};

// Runs each call on a thread of its own with its server's base URL; the results in the calls'
// order, once every call ended.
std::vector<DrippedCall> CallDrippingPeers(const std::vector<std::function<String(const std::string& baseURL)>>& calls,
                                           std::chrono::milliseconds bound = std::chrono::seconds(30));
