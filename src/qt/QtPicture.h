// The view painted as a picture: the client area as the screen shows it
// (PNG), or the same paint drawn into an SVG drawing or a one-page PDF of
// the same size, one unit one pixel (a point in the PDF).
#pragma once

#include <QByteArray>
#include <optional>

#include "fw/Host.h"
#include "fw/View.h"

namespace fwqt {

// The file's bytes, or nothing when Qt could not make them. `width` and
// `height` [pixels], each at least 1.
std::optional<QByteArray> PaintPicture(fw::View& view, fw::PictureFormat format, int width,
                                       int height);

}  // namespace fwqt
