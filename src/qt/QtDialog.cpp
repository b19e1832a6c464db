#include "qt/QtDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "fw/Types.h"
#include "qt/Fonts.h"
#include "qt/QtHost.h"
#include "qt/QtText.h"

namespace fwqt {

namespace {

// value * numerator / denominator rounded to the nearest integer, halves
// away from zero, as the platform's dialog-unit mapping does.
int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

bool Has(unsigned style, unsigned bit) { return (style & bit) != 0; }

}  // namespace

QRect DialogUnitsToPixels(int x, int y, int cx, int cy, const QFontMetrics& metrics) {
  const int w = metrics.averageCharWidth();
  const int h = metrics.height();
  return QRect(MulDiv(x, w, 4), MulDiv(y, h, 8), MulDiv(cx, w, 4), MulDiv(cy, h, 8));
}

QtDialog::QtDialog(fw::Dialog& dialog, const fw::DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_dialog(dialog) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromUtf8(dialogTemplate.caption));
  setFont(DialogFont(dialogTemplate.fontName, dialogTemplate.fontPoints));
  const QFontMetrics metrics(font());
  setFixedSize(DialogUnitsToPixels(0, 0, dialogTemplate.cx, dialogTemplate.cy, metrics).size());

  for (const fw::ControlTemplate& control : dialogTemplate.controls) {
    QWidget* widget = CreateControl(control, metrics);
    const bool oneLine = control.kind == fw::ControlKind::Label &&
                         widget->height() < 2 * QFontMetrics(widget->font()).lineSpacing();
    m_controls.push_back(PlacedControl{control.id, widget, widget->geometry(), oneLine});
  }
  for (std::size_t i = 0; i < m_controls.size(); ++i) FitLabel(i);
  // A label's mnemonic moves the focus to the control that follows it.
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(m_controls[i].widget);
    const fw::ControlTemplate& control = dialogTemplate.controls[i];
    if (label == nullptr || control.kind != fw::ControlKind::Label) continue;
    if (Has(control.style, fw::SS_NOPREFIX) || !label->text().contains(QLatin1Char('&'))) continue;
    if (i + 1 < m_controls.size()) label->setBuddy(m_controls[i + 1].widget);
  }
  BuildRadioGroups(dialogTemplate);
  SetTabOrder();
}

QtDialog::~QtDialog() = default;

QWidget* QtDialog::CreateControl(const fw::ControlTemplate& control, const QFontMetrics& metrics) {
  const QString text = FromUtf8(control.text);
  const bool tabStop = Has(control.style, fw::WS_TABSTOP);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case fw::ControlKind::PushButton:
    case fw::ControlKind::DefPushButton: {
      auto* button = new QPushButton(text, this);
      button->setDefault(control.kind == fw::ControlKind::DefPushButton);
      if (control.id == fw::IDOK) connect(button, &QPushButton::clicked, this, &QtDialog::accept);
      if (control.id == fw::IDCANCEL)
        connect(button, &QPushButton::clicked, this, &QtDialog::reject);
      button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      widget = button;
      break;
    }
    case fw::ControlKind::Label: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // A label as tall as one line keeps its text on it (see FitLabel);
      // taller ones wrap their words.
      label->setWordWrap(true);
      label->setText(text);
      widget = label;
      break;
    }
    case fw::ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      edit->setFrame(Has(control.style, fw::WS_BORDER));
      edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      widget = edit;
      break;
    }
    case fw::ControlKind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
    case fw::ControlKind::RadioButton: {
      auto* radio = new QRadioButton(text, this);
      // Exclusiveness comes from the group the button joins; auto-exclusive
      // buttons are what Qt's arrow keys move among, tab stop or not.
      radio->setAutoExclusive(true);
      radio->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      widget = radio;
      break;
    }
    case fw::ControlKind::Icon: {
      auto* icon = new QLabel(this);
      icon->setTextFormat(Qt::PlainText);
      const QRect rect = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, metrics);
      icon->setPixmap(QApplication::windowIcon().pixmap(rect.size()));
      icon->setAlignment(Qt::AlignCenter);
      widget = icon;
      break;
    }
  }
  widget->setGeometry(DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, metrics));
  return widget;
}

// A one-line label shows its text on one line, without wrapping. Where the
// text is wider than the label's template rectangle (the substitute font
// runs wider than the one the templates were drawn for), the label grows to
// the right into the empty space, up to the next control beside it or the
// edge of the group box or dialog it sits in, and never over either.
void QtDialog::FitLabel(std::size_t index) {
  PlacedControl& placed = m_controls[index];
  auto* label = qobject_cast<QLabel*>(placed.widget);
  if (label == nullptr || !placed.oneLine) return;
  label->setWordWrap(false);
  const QRect home = placed.templateRect;
  const int needed = label->sizeHint().width();
  if (needed <= home.width()) {
    label->setGeometry(home);
    return;
  }
  int limit = width();
  for (const PlacedControl& other : m_controls) {
    if (&other == &placed) continue;
    const QRect r = other.templateRect;
    const bool container = qobject_cast<QGroupBox*>(other.widget) != nullptr && r.contains(home);
    if (container) {
      limit = std::min(limit, r.right());
    } else if (r.top() <= home.bottom() && r.bottom() >= home.top() && r.left() > home.left()) {
      limit = std::min(limit, r.left());
    }
  }
  const int grown = std::clamp(needed, home.width(), std::max(home.width(), limit - home.left()));
  label->setGeometry(home.left(), home.top(), grown, home.height());
}

void QtDialog::BuildRadioGroups(const fw::DialogTemplate& dialogTemplate) {
  for (const std::vector<std::size_t>& indices : fw::RadioGroups(dialogTemplate)) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    m_radioGroups[dialogTemplate.controls[indices.front()].id] = group;
    bool groupHasTabStop = false;
    for (const std::size_t i : indices) {
      group->addButton(static_cast<QAbstractButton*>(m_controls[i].widget),
                       group->buttons().size());
      groupHasTabStop = groupHasTabStop || Has(dialogTemplate.controls[i].style, fw::WS_TABSTOP);
    }
    if (groupHasTabStop) m_tabStopGroups.insert(group);
    UpdateGroupTabStop(group);
    connect(group, &QButtonGroup::buttonToggled, this,
            [this, group](QAbstractButton*, bool) { UpdateGroupTabStop(group); });
  }
}

// A radio group is one tab stop, as in native dialogs: Tab lands on its
// checked button (the first when none is checked) and leaves the group from
// there; the arrow keys move among its buttons.
void QtDialog::UpdateGroupTabStop(QButtonGroup* group) {
  const bool tabStop = m_tabStopGroups.count(group) > 0;
  const QList<QAbstractButton*> buttons = group->buttons();
  QAbstractButton* target = group->checkedButton();
  if (target == nullptr && !buttons.isEmpty()) target = group->button(0);
  for (QAbstractButton* button : buttons) {
    button->setFocusPolicy(tabStop && button == target ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void QtDialog::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const PlacedControl& control : m_controls) {
    if (control.widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control.widget);
    previous = control.widget;
  }
}

int QtDialog::DoModal() {
  m_dialog.OnInitDialog(*this);
  // The focus starts on the first tab stop, as the template orders them.
  for (const PlacedControl& control : m_controls) {
    if ((control.widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      control.widget->setFocus(Qt::TabFocusReason);
      break;
    }
  }
  return exec() == QDialog::Accepted ? fw::IDOK : fw::IDCANCEL;
}

void QtDialog::ShowModeless(std::function<void()> closed) {
  m_modeless = true;
  m_closed = std::move(closed);
  setModal(false);
  m_filling = true;
  m_dialog.OnOpenModeless(*this);
  m_filling = false;
  ConnectChanges();
  show();
  for (const PlacedControl& control : m_controls) {
    if ((control.widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      control.widget->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void QtDialog::ConnectChanges() {
  for (const PlacedControl& control : m_controls) {
    if (auto* edit = qobject_cast<QLineEdit*>(control.widget)) {
      const int id = control.id;
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString&) {
        if (!m_filling) m_dialog.OnControlChanged(*this, id);
      });
    }
  }
  for (const auto& [firstId, group] : m_radioGroups) {
    const int id = firstId;
    connect(group, &QButtonGroup::buttonToggled, this, [this, id](QAbstractButton*, bool checked) {
      if (checked && !m_filling) m_dialog.OnControlChanged(*this, id);
    });
  }
}

void QtDialog::accept() {
  if (m_dialog.OnOK(*this)) QDialog::accept();
}

void QtDialog::done(int result) {
  const bool wasVisible = isVisible();
  QDialog::done(result);
  if (m_modeless && wasVisible && m_closed) m_closed();
}

void QtDialog::keyPressEvent(QKeyEvent* event) {
  // A dialog without a default button takes Enter as OK too.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (m_modeless && enter && event->modifiers() == Qt::NoModifier) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QWidget* QtDialog::Control(int id) const {
  for (const PlacedControl& control : m_controls) {
    if (control.id == id) return control.widget;
  }
  return nullptr;
}

int QtDialog::ControlId(const QWidget* widget) const {
  for (const PlacedControl& control : m_controls) {
    if (control.widget == widget) return control.id;
  }
  return 0;
}

std::vector<QAbstractButton*> QtDialog::RadioGroup(int firstId) const {
  auto it = m_radioGroups.find(firstId);
  if (it == m_radioGroups.end()) return {};
  std::vector<QAbstractButton*> buttons;
  for (int i = 0; QAbstractButton* button = it->second->button(i); ++i) buttons.push_back(button);
  return buttons;
}

std::string QtDialog::GetControlText(int id) const {
  QWidget* widget = Control(id);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    text = edit->text();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    text = button->text();
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    text = box->title();
  }
  return text.toStdString();
}

void QtDialog::SetControlText(int id, const std::string& text) {
  QWidget* widget = Control(id);
  const bool filling = std::exchange(m_filling, true);
  const QString value = FromUtf8(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
      if (m_controls[i].widget == widget) FitLabel(i);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(value);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(value);
  }
  m_filling = filling;
}

int QtDialog::GetRadioGroupIndex(int firstId) const {
  const std::vector<QAbstractButton*> buttons = RadioGroup(firstId);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked()) return int(i);
  }
  return -1;
}

void QtDialog::SetRadioGroupIndex(int firstId, int index) {
  auto it = m_radioGroups.find(firstId);
  if (it == m_radioGroups.end()) return;
  // An exclusive group refuses to uncheck its last checked button.
  QButtonGroup* group = it->second;
  const bool filling = std::exchange(m_filling, true);
  group->setExclusive(false);
  const std::vector<QAbstractButton*> buttons = RadioGroup(firstId);
  for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(int(i) == index);
  group->setExclusive(true);
  m_filling = filling;
}

void QtDialog::MarkControl(int id, const std::string& why) {
  std::vector<QWidget*> widgets;
  if (auto it = m_radioGroups.find(id); it != m_radioGroups.end()) {
    for (QAbstractButton* button : RadioGroup(id)) widgets.push_back(button);
  } else if (QWidget* widget = Control(id)) {
    widgets.push_back(widget);
  }
  for (QWidget* widget : widgets) {
    widget->setToolTip(FromUtf8(why));
    if (qobject_cast<QLineEdit*>(widget) == nullptr) continue;
    QPalette palette = this->palette();
    if (!why.empty()) palette.setColor(QPalette::Base, QColor(255, 228, 228));
    widget->setPalette(palette);
  }
}

void QtDialog::ReportExchangeFailure(int id, const std::string& message) {
  ShowMessage(this, m_messageTitle, FromUtf8(message), fw::MB_ICONEXCLAMATION);
  // The dialog takes the activation back from the closed message box, so
  // that the edit keeps its selection when the window becomes active.
  activateWindow();
  QWidget* widget = Control(id);
  if (widget == nullptr) return;
  widget->setFocus(Qt::OtherFocusReason);
  auto* edit = qobject_cast<QLineEdit*>(widget);
  if (edit == nullptr) return;
  edit->selectAll();
  // An edit drops its selection when its window's activation arrives while
  // it is not focused; an activation that the platform delivered late may
  // still be queued, so select again once the events queued so far are done.
  QTimer::singleShot(0, edit, [this, edit]() {
    if (focusWidget() == edit) edit->selectAll();
  });
}

}  // namespace fwqt
