// The design panel's own texts: the report set in rows, and the template
// it is built from.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/DlgDesign.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace {

// After the taps and beta row the figures pair up in input order. The fifth figure, attenuationDb,
// has no partner left and stands alone, because an edge line is never joined to a figure or to the
// other edge.
TEST(DesignReportRows, SetsTapsWithBetaThenTwoFiguresToARowAndEachEdgeListAlone) {
  const std::string report =
      "taps=101\nbeta=5.65326292\npassMaxDb=0.01\npassMinDb=-0.02\nrippleDb=0.03\n"
      "stopMaxDb=-60.1\nattenuationDb=60.11\nedge3dB=3000.000000\nedge6dB=3100.000000";
  EXPECT_EQ(DesignReportRows(report),
            "taps=101  beta=5.65326292\n"
            "passMaxDb=0.01  passMinDb=-0.02\n"
            "rippleDb=0.03  stopMaxDb=-60.1\n"
            "attenuationDb=60.11\n"
            "edge3dB=3000.000000\n"
            "edge6dB=3100.000000");
}

TEST(DesignReportRows, WithoutBetaOrFiguresTheTapsStandAlone) {
  // A missing beta leaves its place empty: passMaxDb is not pulled up beside the taps but starts
  // the next row with passMinDb.
  EXPECT_EQ(DesignReportRows("taps=31"), "taps=31");
  EXPECT_EQ(DesignReportRows("taps=31\npassMaxDb=0\npassMinDb=-1"),
            "taps=31\npassMaxDb=0  passMinDb=-1");
}

TEST(DesignPanelTemplate, ClosesWithItsOneButtonAndOffersLeastSquares) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_DESIGN);
  ASSERT_NE(t, nullptr);
  int buttons = 0;
  bool leastSquares = false, report = false, fs = false, problem = false;
  for (const fw::ControlTemplate& c : t->controls) {
    // Both push button kinds count, so a second button of either kind breaks the total of one
    // checked after the loop.
    if (c.kind == fw::ControlKind::PushButton || c.kind == fw::ControlKind::DefPushButton) {
      ++buttons;
      EXPECT_EQ(c.id, fw::IDCANCEL);
      EXPECT_EQ(c.text, "閉じる");
    }
    // The flags accumulate over the loop, so the controls may stand in any order in the template.
    leastSquares = leastSquares || (c.id == IDC_RADIO_LEASTSQ && c.text == "最小二乗法");
    report = report || c.id == IDC_STATIC_DESIGN_REPORT;
    fs = fs || c.id == IDC_STATIC_DESIGN_FS;
    problem = problem || c.id == IDC_STATIC_DESIGN_PROBLEM;
  }
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(leastSquares && report && fs && problem);
  // The method group holds eight buttons, the last one least squares.
  const auto groups = fw::RadioGroups(*t);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[1].size(), 8u);
  EXPECT_EQ(t->controls[groups[1].back()].id, IDC_RADIO_LEASTSQ);
  // The constant has to equal the button's zero-based place in its group: eight buttons put the
  // last one at 7. Adding or moving a method button means changing both together.
  EXPECT_EQ(static_cast<int>(groups[1].size()) - 1, CDlgDesign::kLeastSquares);
}

}  // namespace
