// Helpers of the plot tests: a workspace with a recording surface, and
// queries over what the surface recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace plottest {

using fw::scripted::RecordingSurface;
using fw::scripted::Segment;
using fw::scripted::TextItem;

class ViewTest : public ::testing::Test {
 protected:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  RecordingSurface surface;

  // A pen left undeleted or a selected pen deleted is a fault of the plot.
  void ExpectCleanPens() const {
    EXPECT_EQ(surface.LivePens(), 0);
    EXPECT_EQ(surface.SelectedPen(), 0);
    EXPECT_TRUE(surface.Faults().empty()) << surface.Faults().front();
  }
};

inline std::vector<Segment> SegmentsIn(const RecordingSurface& surface, fw::Color color,
                                       int style = fw::PS_SOLID) {
  std::vector<Segment> out;
  for (const Segment& s : surface.Segments()) {
    if (s.pen.color == color && s.pen.style == style) out.push_back(s);
  }
  return out;
}

inline const TextItem* FindText(const RecordingSurface& surface, int x, int y) {
  for (const TextItem& t : surface.Texts()) {
    if (t.x == x && t.y == y) return &t;
  }
  return nullptr;
}

// The text drawn at (x, y), or "<none>".
inline std::string TextAt(const RecordingSurface& surface, int x, int y) {
  const TextItem* t = FindText(surface, x, y);
  return t ? t->text : std::string("<none>");
}

inline std::vector<std::string> AllTexts(const RecordingSurface& surface) {
  std::vector<std::string> out;
  for (const TextItem& t : surface.Texts()) out.push_back(t.text);
  return out;
}

// Appends the two calls of a line from (x1, y1) to (x2, y2).
inline void AddLine(std::vector<std::string>& log, int x1, int y1, int x2, int y2) {
  log.push_back("moveto " + std::to_string(x1) + " " + std::to_string(y1));
  log.push_back("lineto " + std::to_string(x2) + " " + std::to_string(y2));
}

inline void AddText(std::vector<std::string>& log, int x, int y, const std::string& text) {
  log.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

// Compares logs line by line, so that a failure names the first difference.
inline void ExpectSameLog(const std::vector<std::string>& actual,
                          const std::vector<std::string>& expected) {
  const std::size_t n = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "at call " << i;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace plottest
