/*
 * Makes later launches hand their URLs to the first one over a Unix socket. claim() takes a lock,
 * tries to forward, and listens itself only if nobody answered properly. The client side uses raw
 * non-blocking calls under one deadline, because it runs before the event loop; the server side
 * uses Qt's signals. A message is one line of JSON, answered with "ok" and a newline, and both
 * ends check that the other runs as the same user. When something fails, the launch generally goes
 * on alone instead of being lost.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/log/logger.h"

namespace vf::app {
namespace {

constexpr char kSocketName[] = "vistaform.sock";
constexpr int kMaximumForwardedURLs = 10000;
// Counted from the moment a connection is accepted; data arriving does not restart it.
constexpr int kServerReadTimeoutMs = 5000;

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "SingleInstance");
  return instance;
}

// A folder only this user can enter: owned by us, a real folder, no access for others.
bool isPrivateFolder(const std::filesystem::path& folder) {
  // lstat looks at the path itself, so a symbolic link fails the folder test even if its target
  // would pass. For the mode, 0700 & 077 is 0 and passes, while 0750 & 077 is 050 and fails.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The kernel supplies these credentials, not the peer's own message. On failure the empty result
// compares unequal to any user id, so callers treat an unknown peer as another user.
std::optional<uid_t> peerUid(int descriptor) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
    return std::nullopt;
  return credentials.uid;
}

// Closes the socket on each return path of forwardToRunningInstance. Copying is off because two
// owners would close the same descriptor twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Takes a point in time, not a duration, so an interrupted poll resumes with only the time left.
// Hang-up and error also count as ready: the send or recv that follows then reports what happened.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, int(left.count()));
    if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string& text = path.native();
  // The terminating null must fit too: with Linux's 108-byte field the longest path is 107 bytes.
  // A longer one is refused, since a shortened path would name another socket.
  if (text.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

std::optional<std::filesystem::path> defaultInstanceSocketPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path folder(runtime);
    if (isPrivateFolder(folder)) return folder / kSocketName;
    logger().error("$XDG_RUNTIME_DIR is not a private folder of this user; not using it");
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vistaform-" + std::to_string(::getuid()));
  // An existing folder is accepted here because the check below decides whether it can be used.
  // For user 1000 it is "vistaform-1000" in the temporary folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!isPrivateFolder(folder)) {
    logger().error(folder.string() + " is not a private folder of this user; running alone");
    return std::nullopt;
  }
  return folder / kSocketName;
}

QByteArray encodeInstanceMessage(const QStringList& urls) {
  QJsonObject message;
  message.insert(QStringLiteral("urls"), QJsonArray::fromStringList(urls));
  return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// All or nothing: a single entry that is not a string rejects the whole message, so a partial list
// is never opened.
std::optional<QStringList> decodeInstanceMessage(const QByteArray& line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonValue urls = document.object().value(QStringLiteral("urls"));
  // A missing "urls" reads as an undefined value, which is no array and is rejected here too.
  if (!urls.isArray() || urls.toArray().size() > kMaximumForwardedURLs) return std::nullopt;
  QStringList texts;
  for (const QJsonValue& value : urls.toArray()) {
    if (!value.isString()) return std::nullopt;
    texts << value.toString();
  }
  return texts;
}

// True means the other instance confirmed the URLs; on false, claim tries to listen. Connecting,
// sending and waiting for the reply share one deadline, so `timeout` bounds the whole exchange and
// not each step.
bool forwardToRunningInstance(const std::filesystem::path& socketPath, const QStringList& urls,
                              std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  if (!fillAddress(socketPath, address)) return false;
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) return false;
    // Becoming writable only says that the connection attempt has ended. SO_ERROR then says
    // whether it succeeded, with 0 meaning connected.
    int failure = 0;
    socklen_t length = sizeof failure;
    if (!waitFor(socket.get(), POLLOUT, deadline) ||
        ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)
      return false;
  }
  // Another user's listener would be handed this user's files.
  if (peerUid(socket.get()) != ::getuid()) {
    logger().error("the instance socket belongs to another user; not forwarding");
    return false;
  }
  const QByteArray message = encodeInstanceMessage(urls);
  // One send may take only part of the message, so `sent` moves on by what was accepted.
  // MSG_NOSIGNAL turns a closed peer into an error return; the default signal would end the
  // process.
  for (qsizetype sent = 0; sent < message.size();) {
    if (!waitFor(socket.get(), POLLOUT, deadline)) return false;
    const ssize_t count = ::send(socket.get(), message.constData() + sent,
                                 std::size_t(message.size() - sent), MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (count > 0) sent += count;
  }
  QByteArray reply;
  // The reply may come in pieces, such as "o" and then "k\n", so reading goes on to the newline.
  // The size limit stops a peer that never sends one.
  while (!reply.contains('\n') && reply.size() < 64) {
    if (!waitFor(socket.get(), POLLIN, deadline)) return false;
    char buffer[64];
    const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (count == 0) break;
    if (count < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (count > 0) reply.append(buffer, qsizetype(count));
  }
  return reply.startsWith("ok\n");
}

SingleInstance::SingleInstance(std::filesystem::path socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();  // also removes the socket file
}

SingleInstance::Role SingleInstance::claim(const QStringList& urls) {
  // Held until claim returns, so it covers both the question and the listening. Without it, two
  // launches at the same moment could both find nobody and both try to become the primary.
  QLockFile lock(QString::fromStdString(socketPath_.string() + ".lock"));
  lock.setStaleLockTime(10000);
  if (!lock.tryLock(5000)) {
    logger().error("cannot take the instance lock; running alone");
    return Role::standalone;
  }
  // Forwarding must come first: listen() removes an existing socket file, which would cut off an
  // instance that is still running.
  if (forwardToRunningInstance(socketPath_, urls)) return Role::forwarded;
  return listen() ? Role::primary : Role::standalone;
}

bool SingleInstance::isListening() const {
  return server_ && server_->isListening();
}

bool SingleInstance::listen() {
  struct stat info {};
  if (::lstat(socketPath_.c_str(), &info) == 0) {
    // Only a socket nobody answers on is ours to replace.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
      logger().error(socketPath_.string() + " is not a socket of this user; running alone");
      return false;
    }
    ::unlink(socketPath_.c_str());
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->setMaxPendingConnections(16);
  if (!server_->listen(QString::fromStdString(socketPath_.string()))) {
    logger().error("cannot listen at " + socketPath_.string() + ": " +
                   server_->errorString().toStdString());
    // Back to null, so that isListening and the destructor see that there is no server.
    delete server_;
    server_ = nullptr;
    return false;
  }
  ::chmod(socketPath_.c_str(), 0600);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  // One signal may stand for several waiting connections, so the queue is emptied each time.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Stops Qt from buffering more than one message's worth, and readMessage drops a client that
    // fills this without a newline.
    socket->setReadBufferSize(kMaximumMessageBytes);
    if (peerUid(int(socket->socketDescriptor())) != ::getuid()) {
      logger().error("refusing a connection from another user");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A client that says nothing is dropped after a while.
    QTimer::singleShot(kServerReadTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    // Data may have arrived before readyRead was connected, and no further signal is certain to
    // come for it.
    if (socket->bytesAvailable() > 0) readMessage(socket);
  }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
  // Without a full line yet, this returns and waits for the next readyRead.
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() >= kMaximumMessageBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaximumMessageBytes + 1);
  const std::optional<QStringList> urls = decodeInstanceMessage(line);
  if (!urls) {
    logger().error("ignoring a malformed message from another launch");
    // Closing without "ok" makes the sender's forward fail, so that launch does not take its files
    // for delivered.
    socket->abort();
    return;
  }
  // The answer goes out before the URLs are handed on, so the waiting launch can exit without
  // sitting through the opening of its files. disconnectFromServer lets pending bytes leave first,
  // where abort would discard them.
  socket->write("ok\n");
  socket->flush();
  socket->disconnectFromServer();
  emit urlsReceived(*urls);
}

}  // namespace vf::app
