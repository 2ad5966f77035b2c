#pragma once
// The three pages of the welcome window, each 560 × 380: the greeting, the file-manager page
// and the file-viewer page, the last two with the file kinds they handle.

#include <QString>
#include <QWidget>
#include <span>

namespace vf::app {

struct WelcomeFormatEntry {
  const char* ext;   // with its leading dot
  const char* name;  // a short description, shown verbatim
};

// The file kinds listed on page 1 (thumbnails and preview) and page 2 (file viewer).
std::span<const WelcomeFormatEntry> welcomePreviewFormats();
std::span<const WelcomeFormatEntry> welcomeViewerFormats();

// The texts of the pages, as inline Markdown (before translation).
namespace welcomeText {
inline constexpr char greetingTitle[] = "Welcome to Vistaform";
inline constexpr char greetingThanks[] = "Thank you for using Vistaform!";
inline constexpr char greetingIntroduction[] =
    "Please take a moment to page through the following screens to learn about the features of "
    "Vistaform.";
inline constexpr char previewTitle[] = "Thumbnails and Preview";
inline constexpr char previewDescription[] =
    "Vistaform's file-manager thumbnails are installed and enabled with it. Select any supported "
    "file in your file manager and choose **Open With \u203A Vistaform Preview** to preview it "
    "instantly.\n\n"
    "Files from Bambu Studio, Orca Slicer, and xTool Studio are displayed in **full color**!";
inline constexpr char viewerTitle[] = "File Viewer";
inline constexpr char viewerDescription[] =
    "Vistaform can open and view supported files \u2014 multiple files at once, each in its own "
    "window. View your files side-by-side!\n\n"
    "Files from Bambu Studio, Orca Slicer, and xTool Studio are displayed in **full color**!";
}  // namespace welcomeText

inline constexpr int kWelcomePageWidth = 560;
inline constexpr int kWelcomePageHeight = 380;

QWidget* makeGreetingPage(QWidget* parent);
QWidget* makePreviewPage(QWidget* parent);
QWidget* makeViewerPage(QWidget* parent);

}  // namespace vf::app
