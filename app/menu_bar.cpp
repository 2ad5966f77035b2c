/*
 * Builds one menu bar per window, whose items hand their work to the shared AppCommands; only
 * "Close Window" acts on the window itself. The recent menu is a view of the model behind
 * `commands`: choosing or clearing goes out through the commands, and the change comes back
 * through the subscription, which rebuilds the items. That can happen while an item's own trigger
 * is still running, so old items are removed at once but deleted later. `commands` is held by
 * reference and must outlive the recent menus.
 */
#include "app/menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>

#include "app/app_commands.h"
#include "app/recent_documents_model.h"

namespace vf::app {

// For example, "R&D<tab>v2.stl" becomes "R&&D v2.stl", which the menu shows as "R&D v2.stl".
QString menuItemText(const QString& fileName) {
  QString text = fileName;
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  for (QChar& c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
      c = QLatin1Char(' ');
  return text;
}

RecentDocumentsMenu::RecentDocumentsMenu(AppCommands& commands, QWidget* parent)
    : QMenu(tr("Open Recent"), parent), commands_(commands) {
  setObjectName(QStringLiteral("openRecentMenu"));
  subscription_ = commands_.recentDocuments().subscribe([this] { rebuild(); });
  // Fills the menu from the list as it stands now; later rebuilds come through the subscription.
  rebuild();
}

void RecentDocumentsMenu::rebuild() {
  // The old items go later: the list may change from inside one of their own triggers.
  for (QAction* item : actions()) {
    removeAction(item);
    // removeAction only detaches the item, so one owned by this menu must also be deleted or each
    // rebuild would leave some behind. An action with another parent is left to that parent.
    if (item->parent() == this) item->deleteLater();
  }
  const std::vector<Url>& urls = commands_.recentDocuments().urls();
  if (urls.empty()) {
    addAction(tr("No Recent Documents"))->setEnabled(false);
    return;
  }
  for (const Url& url : urls) {
    QAction* item = addAction(menuItemText(QString::fromStdString(url.lastPathComponent())));
    item->setData(QString::fromStdString(url.toString()));
    item->setToolTip(QString::fromStdString(url.path()));
    // The item keeps its own URL: the list may change before the item is chosen.
    connect(item, &QAction::triggered, this, [this, url] { commands_.openRecentDocument(url); });
  }
  addSeparator();
  QAction* clearItem = addAction(tr("Clear Menu"));
  connect(clearItem, &QAction::triggered, this, [this] { commands_.clearRecentDocuments(); });
}

QMenuBar* installMenuBar(QMainWindow& window, AppCommands& commands) {
  auto* bar = new QMenuBar(&window);

  QMenu* file = bar->addMenu(QMenuBar::tr("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  QAction* open = file->addAction(QMenuBar::tr("Open\u2026"));
  open->setShortcut(QKeySequence::Open);
  // Each window has its own bar with the same keys. Window scope lets the active window's action
  // answer, where application scope would make the key ambiguous with two windows open.
  open->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(open, &QAction::triggered, &commands, [&commands] { commands.showOpenPanel(); });
  file->addMenu(new RecentDocumentsMenu(commands, file));
  file->addSeparator();
  QAction* close = file->addAction(QMenuBar::tr("Close Window"));
  close->setShortcut(QKeySequence::Close);
  QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
  QAction* quit = file->addAction(QMenuBar::tr("Quit"));
  quit->setShortcut(QKeySequence::Quit);
  // On macOS, Qt uses the role to move the item into the application menu; the update and about
  // items below have roles for the same reason.
  quit->setMenuRole(QAction::QuitRole);
  QObject::connect(quit, &QAction::triggered, &commands, [&commands] { commands.quit(); });

  QMenu* help = bar->addMenu(QMenuBar::tr("&Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  QAction* welcome = help->addAction(QMenuBar::tr("Welcome to Vistaform\u2026"));
  QObject::connect(welcome, &QAction::triggered, &commands,
                   [&commands] { commands.showWelcome(); });
  QAction* updates = help->addAction(QMenuBar::tr("Check for Updates\u2026"));
  updates->setObjectName(QStringLiteral("checkForUpdates"));
  updates->setMenuRole(QAction::ApplicationSpecificRole);
  // `updates` is captured as a pointer by value and is also the context object of the connections
  // below. They therefore end with the action when its window goes, while `commands` lives on.
  const auto refreshUpdates = [updates, &commands] {
    updates->setEnabled(commands.canCheckForUpdates());
  };
  // A new action is enabled by default, so the first state has to be set here.
  refreshUpdates();
  QObject::connect(help, &QMenu::aboutToShow, updates, refreshUpdates);
  QObject::connect(&commands, &AppCommands::canCheckForUpdatesChanged, updates, refreshUpdates);
  QObject::connect(updates, &QAction::triggered, &commands,
                   [&commands] { commands.checkForUpdates(); });
  help->addSeparator();
  QAction* about = help->addAction(QMenuBar::tr("About Vistaform"));
  about->setMenuRole(QAction::AboutRole);
  QObject::connect(about, &QAction::triggered, &commands,
                   [&commands] { commands.showAboutPanel(); });

  // The window takes ownership of the bar and deletes any menu bar it had before.
  window.setMenuBar(bar);
  return bar;
}

}  // namespace vf::app
