// Drawing helpers the plots share.
#pragma once

#include "fw/Surface.h"

namespace plot {

// A line of its own: a move to its start, then the line to its end.
inline void Line(fw::Surface& surface, int x1, int y1, int x2, int y2) {
  surface.MoveTo(x1, y1);
  surface.LineTo(x2, y2);
}

}  // namespace plot
