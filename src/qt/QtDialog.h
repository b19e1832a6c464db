// A modal Qt dialog built from a dialog template, running an fw::Dialog.
//
// Every control is placed where the template puts it: positions and sizes in
// dialog units become pixels through the dialog font's average character
// width and height (x * width / 4, y * height / 8, rounded to the nearest
// pixel). A label one line tall keeps its text on one line; where the text
// is wider, the label grows to the right into the empty space up to the
// next control beside it, or the edge of its group box or of the dialog. The controls are created
// in template order, which is also the tab order; controls with WS_TABSTOP take Tab focus, the
// others only clicks. Automatic radio buttons form one exclusive group from a button with WS_GROUP
// (or the first radio button after another kind of control) up to the next WS_GROUP control or
// control of another kind; a group may have no button checked. A group with a WS_TABSTOP button is
// one tab stop: Tab lands on its checked button, or on its first when none is checked, and Up,
// Down, Left and Right move to the neighbouring button and check it.
//
// Opening calls the dialog's OnInitDialog; OK (the button, or Enter through
// the default button) calls OnOK and closes with IDOK only when it succeeds;
// Cancel, Escape and the close box close with IDCANCEL. A failed exchange
// shows a warning with caption "Tapwright" and then puts the focus on the
// failing control, with an edit's text selected.
//
// Shown without a modal loop (ShowModeless) the dialog calls the dialog's
// OnOpenModeless, then OnControlChanged whenever the user edits a text or
// checks a radio button, and Enter calls OnOK, which closes it only when it
// says so. Its IDCANCEL button, Escape and the close box close it and call
// the closed hook. A marked control (MarkControl) shows its reason as its
// tooltip, an edit on a light red ground.
#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "fw/DataExchange.h"
#include "fw/Dialog.h"
#include "fw/DialogTemplate.h"

class QAbstractButton;
class QButtonGroup;
class QFontMetrics;

namespace fwqt {

// The pixel rectangle of a template rectangle in dialog units.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy, const QFontMetrics& metrics);

class QtDialog : public QDialog, public fw::DialogControls {
  Q_OBJECT

 public:
  QtDialog(fw::Dialog& dialog, const fw::DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
  ~QtDialog() override;

  // Fills the controls (OnInitDialog), runs the dialog modally and returns
  // IDOK or IDCANCEL.
  int DoModal();
  // Fills the controls (OnOpenModeless) and shows the dialog at once;
  // `closed` runs after the user closed it, which hides it.
  void ShowModeless(std::function<void()> closed);
  bool Modeless() const { return m_modeless; }

  // The caption of the message box that refuses a value; empty until set.
  void SetMessageTitle(const QString& title) { m_messageTitle = title; }

  // The control with this id, or nullptr; for IDC_STATIC the first one.
  QWidget* Control(int id) const;
  // The id of a control of this dialog, or 0 when it is none of them.
  int ControlId(const QWidget* widget) const;
  // The buttons of the radio group that starts at firstId, in order.
  std::vector<QAbstractButton*> RadioGroup(int firstId) const;

  // fw::DialogControls
  std::string GetControlText(int id) const override;
  void SetControlText(int id, const std::string& text) override;
  int GetRadioGroupIndex(int firstId) const override;
  void SetRadioGroupIndex(int firstId, int index) override;
  void ReportExchangeFailure(int id, const std::string& message) override;
  void MarkControl(int id, const std::string& why) override;

 public slots:
  void accept() override;
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_messageTitle;
  struct PlacedControl {
    int id;
    QWidget* widget;
    QRect templateRect;  // where the template puts it [pixels]
    bool oneLine;        // a label one line tall
  };
  QWidget* CreateControl(const fw::ControlTemplate& control, const QFontMetrics& metrics);
  void BuildRadioGroups(const fw::DialogTemplate& dialogTemplate);
  void UpdateGroupTabStop(QButtonGroup* group);
  void SetTabOrder();
  void FitLabel(std::size_t index);

  void ConnectChanges();

  fw::Dialog& m_dialog;
  bool m_modeless = false;
  bool m_filling = false;  // the program sets controls: no change to tell
  std::function<void()> m_closed;
  std::vector<PlacedControl> m_controls;          // template order
  std::map<int, QButtonGroup*> m_radioGroups;     // first id -> group
  std::set<const QButtonGroup*> m_tabStopGroups;  // groups that Tab visits
};

}  // namespace fwqt
