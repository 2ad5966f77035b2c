#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update tests: it serves canned responses by
// path, records the requests it saw, and can hold a reply or send a body that never ends.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vf::update::testing {

struct CannedResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool sendContentLength = true;   // false: the body ends when the connection closes
  bool endless = false;            // headers, then a byte now and then until the client leaves
  bool heldUntilReleased = false;  // nothing is sent until release()
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Unknown paths answer 404.
  void route(const std::string& path, CannedResponse response);
  // "http://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;
  std::uint16_t port() const { return port_; }

  // Lets held responses go out.
  void release();
  std::vector<RecordedRequest> requests() const;
  // Waits (up to a generous bound) until `count` requests have arrived.
  bool waitForRequests(std::size_t count);

 private:
  void acceptLoop();
  void serve(int client);
  void sendResponse(int client, const CannedResponse& response);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::map<std::string, CannedResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace vf::update::testing
