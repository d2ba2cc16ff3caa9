/*
 * Starts one dripping HTTP server for each call, runs the calls on parallel threads, each under
 * its own watchdog, then joins them and gathers the results. Servers and results are complete
 * before the first thread starts, so each thread can work on its own index without a lock.
 */
#include "DrippingPeers.h"

#include <memory>
#include <thread>

#include "HttpTestServer.h"
#include "Watchdog.h"

std::vector<DrippedCall> CallDrippingPeers(const std::vector<std::function<String(const std::string& baseURL)>>& calls,
                                           std::chrono::milliseconds bound) {
  std::vector<std::unique_ptr<HttpTestServer>> servers;
  for (std::size_t i = 0; i < calls.size(); ++i)
    servers.push_back(std::make_unique<HttpTestServer>([](const HttpTestRequest&) {
      HttpTestResponse r = HttpTestResponse::Text(200, std::string(6000, 'x'));
      r.DripMs = kDripMs;
      return r;
    }));
  std::vector<DrippedCall> results(calls.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < calls.size(); ++i)
    threads.emplace_back([&, i] {
      HttpTestServer& server = *servers[i];
      DrippedCall& result = results[i];
      result.BaseURL = server.BaseURL();
      // Stopping the server ends a call that has no limit of its own, which would otherwise hold
      // up the join.
      Watchdog watchdog(bound, [&server] { server.Stop(); });
      const auto started = std::chrono::steady_clock::now();
      try {
        result.Outcome = calls[i](result.BaseURL);
      } catch (...) {
        result.Outcome = u"(an exception left the call)";
      }
      result.Took = std::chrono::steady_clock::now() - started;
      result.Outlived = watchdog.Expired();
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < calls.size(); ++i) results[i].Requests = servers[i]->RequestCount();
  return results;
}
