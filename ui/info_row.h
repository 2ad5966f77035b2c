#pragma once
// The building blocks of every format's information panel: a label/value row and a section
// title. Texts are shown verbatim (never looked up for translation).

#include <QLabel>
#include <QString>
#include <QWidget>

namespace vf {

// The label at the leading edge in the secondary colour, the value at the trailing edge; a
// value too long for the width wraps with every line flush right, the label staying on the
// first line.
class InfoRow : public QWidget {
  Q_OBJECT
 public:
  InfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);

  QString label() const { return label_->text(); }
  QString value() const { return value_->text(); }
  QLabel* labelWidget() const { return label_; }
  QLabel* valueWidget() const { return value_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyStyle();

  QLabel* label_;
  QLabel* value_;
};

// A small semibold title in the secondary colour, drawn in capitals with slight tracking
// whatever the case of `title` (the text itself is kept as given).
class InfoSectionHeader : public QLabel {
  Q_OBJECT
 public:
  explicit InfoSectionHeader(const QString& title, QWidget* parent = nullptr);

  QString title() const { return text(); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyStyle();
};

}  // namespace vf
