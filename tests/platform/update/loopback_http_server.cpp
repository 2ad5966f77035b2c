/*
 * Serves each connection on a thread of its own, started by one accepting thread. A connection
 * carries a single request: its head is read and parsed, the response is looked up and copied, the
 * request is recorded, waiters are notified, and the answer goes out, after a wait if it is held.
 * The mutex guards the routes, the recorded requests and the release flag, and one condition
 * variable announces changes to the last two. Shutdown sets the stop flag, releases held replies,
 * and joins the accepting thread before the connection threads.
 */
#include "tests/platform/update/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vf::update::testing {

namespace {

// An upper bound for waitForRequests(), which returns as soon as the count is reached, so only a
// failing test waits this long.
constexpr auto patience = std::chrono::seconds(30);

std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

std::string lowercased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // send() may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return; otherwise SIGPIPE would by default end the whole
    // test process.
    ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads the request head, waiting at most a few seconds for each read.
std::string readHead(int client) {
  std::string head;
  char buffer[4096];
  // The head can arrive in several pieces and ends at the first blank line. On a timeout, a
  // hang-up or too much data, the caller gets whatever has been read so far.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd ready{client, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) break;
    ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    head.append(buffer, static_cast<std::size_t>(count));
  }
  return head;
}

RecordedRequest parseHead(const std::string& head) {
  RecordedRequest request;
  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::size_t firstSpace = line.find(' ');
  std::size_t secondSpace = line.find(' ', firstSpace + 1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 6 - 3 - 1 = 2 characters
  // from index 4. A malformed line leaves both fields empty, and the request is then looked up
  // under an empty path.
  if (firstSpace != std::string::npos && secondSpace != std::string::npos) {
    request.method = line.substr(0, firstSpace);
    request.path = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  }
  std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    // end == at means an empty line, which closes the headers.
    if (end == std::string::npos || end == at) break;
    std::string header = head.substr(at, end - at);
    std::size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::size_t valueStart = header.find_first_not_of(' ', colon + 1);
      // A repeated header keeps only its last value.
      request.headers[lowercased(header.substr(0, colon))] =
          valueStart == std::string::npos ? std::string() : header.substr(valueStart);
    }
    at = end + 2;
  }
  return request;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so servers running at the same time do not collide;
  // getsockname() below reads back which one it was.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the thread polls listener_ as soon as it runs.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Set before released_, so that a held connection, once woken, sees the stop and sends nothing.
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
  // The accepting thread adds to connections_, so it must be finished before that list is walked.
  // Its poll times out after 20 ms, which bounds how long it takes to see the stop.
  acceptor_.join();
  for (std::thread& connection : connections_)
    connection.join();
  ::close(listener_);
}

void LoopbackHttpServer::route(const std::string& path, CannedResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    // The flag never goes back to false, so replies held after this call go out at once.
    released_ = true;
  }
  changed_.notify_all();
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count) {
  std::unique_lock lock(mutex_);
  // The condition is also tested before sleeping, so requests that arrived earlier count. The
  // result is false if the time runs out first.
  return changed_.wait_for(lock, patience, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    // A blocking accept would not see stopping_; the short timeout brings the loop back to test
    // it.
    if (::poll(&ready, 1, 20) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    connections_.emplace_back([this, client] {
      serve(client);
      ::close(client);
    });
  }
}

void LoopbackHttpServer::serve(int client) {
  RecordedRequest request = parseHead(readHead(client));
  CannedResponse response;
  {
    std::lock_guard lock(mutex_);
    auto found = routes_.find(request.path);
    if (found != routes_.end()) {
      // Copied so that the mutex is not held during the send, where a slow or endless reply would
      // block the other connections.
      response = found->second;
    } else {
      response.status = 404;
      response.body = "not found";
    }
    // Recorded before the answer is sent, so a client that has its response can rely on requests()
    // containing that request.
    requests_.push_back(request);
  }
  changed_.notify_all();
  if (response.heldUntilReleased) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
  }
  if (!stopping_) sendResponse(client, response);
}

void LoopbackHttpServer::sendResponse(int client, const CannedResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     reasonPhrase(response.status) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers)
    head += name + ": " + value + "\r\n";
  if (response.endless) {
    // Announcing far more than is sent keeps the client waiting for the rest.
    head += "Content-Length: 100000\r\n";
  } else if (response.sendContentLength) {
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  head += "\r\n";
  if (!sendAll(client, head)) return;
  if (!response.endless) {
    sendAll(client, response.body);
    return;
  }
  // A trickle that stops only when the client hangs up or the server shuts down.
  while (!stopping_ && sendAll(client, "<")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace vf::update::testing
