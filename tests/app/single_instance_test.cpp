/*
 * Tests how a later launch hands its URLs to the running instance over a Unix socket. An instance
 * that can take the socket path becomes the primary and emits the URLs it receives; one that finds
 * an ordinary file there runs standalone. The sender blocks until it is answered, while the
 * listener needs the event loop of this thread, so messages that expect an answer come from
 * another thread or process while the test spins events.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <fstream>
#include <future>
#include <thread>

#include "app/app_settings.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::spinUntil;
using testing::TempFolder;

// A private runtime folder, as $XDG_RUNTIME_DIR is.
struct RuntimeFolder {
  TempFolder folder;
  RuntimeFolder() { ::chmod(folder.path().c_str(), 0700); }
  // Only builds the path; the socket itself is made by whoever binds to it.
  std::filesystem::path socket() const { return folder.path() / "vistaform.sock"; }
};

// Forwards from another thread while this one runs the event loop the listener needs.
bool forwardWhileSpinning(const std::filesystem::path& socket, const QStringList& urls) {
  auto sent =
      std::async(std::launch::async, [&] { return forwardToRunningInstance(socket, urls); });
  // A wait of zero only asks whether the sender is done, so events keep running in between.
  // Calling get() right away would block the listener that the sender is waiting for.
  spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return sent.get();
}

TEST(InstanceMessageTest, RoundTripAndMalformedMessages) {
  const QStringList urls = {QStringLiteral("file:///m/a%20b.stl"),
                            QStringLiteral("vistaform://welcome")};
  EXPECT_EQ(decodeInstanceMessage(encodeInstanceMessage(urls)), urls);
  // An empty list is a valid message and decodes to a value without URLs, which differs from the
  // missing value that the malformed texts below give.
  EXPECT_EQ(decodeInstanceMessage(encodeInstanceMessage({})), QStringList());
  // In turn: nothing, no JSON, an array as the root, a string in place of the list, a list of
  // numbers, and an object without "urls".
  for (const char* bad : {"", "not json", "[]", "{\"urls\": \"file:///a.stl\"}",
                          "{\"urls\": [1, 2]}", "{\"files\": []}"})
    EXPECT_FALSE(decodeInstanceMessage(QByteArray(bad))) << bad;
}

TEST(SingleInstanceTest, TheFirstListensAndLaterOnesForward) {
  RuntimeFolder runtime;
  SingleInstance primary(runtime.socket());
  ASSERT_EQ(primary.claim({}), SingleInstance::Role::primary);
  struct stat info {};
  // lstat() does not follow links, so this looks at the path itself.
  ASSERT_EQ(::lstat(runtime.socket().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  QStringList received;
  int messages = 0;
  QObject::connect(&primary, &SingleInstance::urlsReceived, [&](const QStringList& urls) {
    received = urls;
    ++messages;
  });
  const QStringList urls = {QStringLiteral("file:///m/a.stl"), QStringLiteral("file:///m/b.stl")};
  EXPECT_TRUE(forwardWhileSpinning(runtime.socket(), urls));
  // The sender's success does not tell whether the signal was already emitted, so the test waits
  // for it separately.
  ASSERT_TRUE(spinUntil([&] { return messages == 1; }));
  EXPECT_EQ(received, urls);
}

TEST(SingleInstanceTest, ALeftoverSocketIsReplacedAndOtherFilesAreNot) {
  RuntimeFolder runtime;
  {
    // A socket nobody listens on any more, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array, 108 bytes on Linux, so the temporary folder's path has to
    // fit in it.
    std::strcpy(address.sun_path, runtime.socket().c_str());
    // bind() creates the socket file, and closing the descriptor does not remove it. What stays
    // behind is a path where connections are refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  EXPECT_FALSE(forwardToRunningInstance(runtime.socket(), {}));
  SingleInstance instance(runtime.socket());
  EXPECT_EQ(instance.claim({}), SingleInstance::Role::primary);

  RuntimeFolder other;
  std::ofstream(other.socket()) << "not a socket";
  SingleInstance refused(other.socket());
  EXPECT_EQ(refused.claim({}), SingleInstance::Role::standalone);
  // The file may belong to someone else, so claim() gives up the socket instead of deleting it.
  EXPECT_TRUE(std::filesystem::is_regular_file(other.socket()));
}

TEST(SingleInstanceTest, AListenerThatNeverAnswersTimesOut) {
  RuntimeFolder runtime;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, runtime.socket().c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections to a listening socket even if nobody accepts them. The sender
  // therefore connects and then waits for an answer, which only its limit of 200 ms ends.
  ASSERT_EQ(::listen(fd, 4), 0);
  EXPECT_FALSE(forwardToRunningInstance(runtime.socket(), {}, std::chrono::milliseconds(200)));
  ::close(fd);
}

TEST(SingleInstanceTest, AMalformedOrOversizedMessageIsDropped) {
  RuntimeFolder runtime;
  SingleInstance primary(runtime.socket());
  ASSERT_TRUE(primary.listen());
  int messages = 0;
  QObject::connect(&primary, &SingleInstance::urlsReceived, [&] { ++messages; });
  // The first message is a complete line that is no JSON. The second has no line end and is 10
  // bytes over the limit, so it must be dropped for its size.
  for (const std::string& payload :
       {std::string("garbage\n"), std::string(SingleInstance::kMaximumMessageBytes + 10, 'x')}) {
    // A client written by hand, since forwardToRunningInstance() would encode a proper message.
    // MSG_NOSIGNAL makes a send to a connection closed by the listener return an error instead of
    // ending the process with SIGPIPE.
    auto sent = std::async(std::launch::async, [&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, runtime.socket().c_str());
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
      (void)::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
      char reply[8];
      const ssize_t count = ::recv(fd, reply, sizeof reply, 0);
      ::close(fd);
      // recv() gives 0 when the other side closed and -1 when the connection was reset; both mean
      // that no answer came.
      return count > 0;
    });
    spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_FALSE(sent.get());  // closed without "ok"
  }
  EXPECT_EQ(messages, 0);
}

// A second launch of the real program hands its file to this process, which opens a window
// for it; the launch exits at once and writes nothing.
TEST(SingleInstanceTest, ASecondLaunchOpensItsFileInTheRunningApplication) {
  RuntimeFolder runtime;
  TempFolder models;
  models.write("part.stl", testing::tetrahedronSTL());
  testing::TestApp test;
  SingleInstance primary(runtime.socket());
  ASSERT_EQ(primary.claim({}), SingleInstance::Role::primary);
  // Connecting after claim() loses nothing, because the listener handles connections only once
  // events run.
  QObject::connect(&primary, &SingleInstance::urlsReceived, test.app.get(),
                   &VistaformApp::handleForwardedURLs);

  TempFolder home;
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The program has to look for the same socket name in this folder as RuntimeFolder uses, or it
  // would not find this process.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                     QString::fromStdString(runtime.folder.path()));
  // A home of its own keeps the launch away from the person's real settings and lets the end of
  // the test see whether it wrote any.
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     QString::fromStdString(home.path() / "config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.path() / "data"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  // The file is given by a relative name, so the launch must resolve it against its own working
  // directory before sending; in this process the name would point elsewhere.
  second.setWorkingDirectory(QString::fromStdString(models.path()));
  second.start(QStringLiteral(VISTAFORM_EXECUTABLE), {QStringLiteral("part.stl")});
  ASSERT_TRUE(second.waitForStarted());
  // waitForFinished() would not run the event loop, and the launch would wait for an answer that
  // this process could not give.
  ASSERT_TRUE(spinUntil([&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  ASSERT_TRUE(spinUntil([&] { return !test.app->viewers().windows().empty(); }));
  EXPECT_EQ(test.app->viewers().windows()[0]->url(), models.url("part.stl"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "config"));  // it wrote no settings
}

}  // namespace
}  // namespace vf::app
