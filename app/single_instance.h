#pragma once
// One running application per user: a second launch hands its files and URLs to the running
// instance and exits. The instances meet at a local socket in $XDG_RUNTIME_DIR (or a private
// folder of the user under the temporary folder), readable and writable by the user alone;
// each side checks that the other runs as the same user.

#include <QObject>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vf::app {

// The socket's path, or none when no folder safe for it exists.
std::optional<std::filesystem::path> defaultInstanceSocketPath();

// Sends URL texts to the instance listening at `socketPath`; answers whether it took them.
// Fails at once when nobody listens there, and after `timeout` when the listener does not
// answer. The listener must run as the same user.
bool forwardToRunningInstance(const std::filesystem::path& socketPath, const QStringList& urls,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5));

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    primary,     // this process listens: later launches forward to it
    forwarded,   // a running instance took the arguments; this process should exit
    standalone,  // neither worked; this process runs on its own
  };

  explicit SingleInstance(std::filesystem::path socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Forwards `urls` to a running instance, or else starts listening. Launches racing each other
  // take turns under a lock file beside the socket.
  Role claim(const QStringList& urls);

  // Listens at the socket path, replacing a socket left behind by an instance that is gone.
  bool listen();
  bool isListening() const;

  const std::filesystem::path& socketPath() const { return socketPath_; }

  // The largest message taken from another instance.
  static constexpr qint64 kMaximumMessageBytes = 1 << 20;

 signals:
  // URL texts forwarded by a later launch (possibly none: that launch gave no arguments).
  void urlsReceived(const QStringList& urls);

 private:
  void accept();
  void readMessage(QLocalSocket* socket);

  std::filesystem::path socketPath_;
  QLocalServer* server_ = nullptr;
};

// The message a launch sends: one line of JSON, {"urls": [...]}. None for anything else.
QByteArray encodeInstanceMessage(const QStringList& urls);
std::optional<QStringList> decodeInstanceMessage(const QByteArray& line);

}  // namespace vf::app
