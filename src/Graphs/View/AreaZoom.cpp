/*
 * Rectangle arithmetic for the area-zoom view, with no stored state: the caller passes the current
 * source in and keeps what comes back. The target is the client less the navigator border. The
 * source is fitted to the target's aspect ratio, moved within the picture by mouse drags, or
 * replaced by the part of the picture under a selection. The navigator's strips and thumbs are
 * scaled from picture to control.
 */
#include "Graphs/View/AreaZoom.h"

#include <algorithm>
#include <cmath>

namespace pixolet {

namespace {

int Round(double value) {
  return static_cast<int>(std::nearbyint(value));  // the default mode: ties to even
}

TRect Normalised(TRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

// Moves [low, high) by -delta within 0..limit, keeping its length.
void Shift(int& low, int& high, int delta, int limit) {
  const int length = high - low;
  // Example: [10, 50) with delta 15 moves to [0, 40), stopping at 0. With delta -20 and limit 60
  // it becomes [20, 60).
  if (delta > 0) {
    low = std::max(0, low - delta);
    high = low + length;
  } else if (delta < 0) {
    high = std::min(limit, high - delta);
    low = high - length;
  }
}

}  // namespace

TRect ZoomTarget(int clientWidth, int clientHeight, bool showBorder, int borderWidth) {
  const int border = showBorder ? borderWidth : 0;
  return {0, 0, clientWidth - border, clientHeight - border};
}

bool AdjustZoomSource(TRect& source, const TRect& target, int imageWidth, int imageHeight,
                      bool keepAspect) {
  if (source.Right == 0) source.Right = imageWidth;
  if (source.Bottom == 0) source.Bottom = imageHeight;
  if (!keepAspect || target.Width() <= 0 || target.Height() <= 0 || source.Width() <= 0 ||
      source.Height() <= 0)
    return true;
  const double a = static_cast<double>(target.Height()) / target.Width();
  const double e = static_cast<double>(source.Height()) / source.Width();
  // a is the target's height per unit of width, and e is the source's. Example: a 400x200 target
  // (a is 0.5) and a 100x100 source (e is 1) keep width 100, cut the height to 50 and move the top
  // down 25.
  if (a <= e) {
    const int height = Round(source.Width() * a);
    source.Top += (source.Height() - height) / 2;
    source.Bottom = source.Top + height;
  } else {
    const int width = Round(source.Height() / a);
    source.Left += (source.Width() - width) / 2;
    source.Right = source.Left + width;
  }
  // Only a negative left or top fails. The right and bottom are not checked against the picture.
  return source.Left >= 0 && source.Top >= 0;
}

TRect PanZoomSource(TRect source, const TRect& target, int mouseDx, int mouseDy, int imageWidth,
                    int imageHeight) {
  // The mouse movement is scaled from client pixels to picture pixels. A 40-pixel drag across a
  // 400-wide target showing 100 picture pixels shifts the source 10 pixels the opposite way.
  if (target.Width() > 0)
    Shift(source.Left, source.Right, Round(double(mouseDx) * source.Width() / target.Width()),
          imageWidth);
  if (target.Height() > 0)
    Shift(source.Top, source.Bottom, Round(double(mouseDy) * source.Height() / target.Height()),
          imageHeight);
  return source;
}

TRect ZoomToSelection(const TRect& source, const TRect& target, TRect selection) {
  selection = Normalised(selection);
  selection.Right = std::min(selection.Right, target.Right);
  selection.Bottom = std::min(selection.Bottom, target.Bottom);
  if (selection.Width() < 5 || source.Width() <= 0 || source.Height() <= 0) return source;
  // f and g are client pixels per picture pixel. Example: a target right of 400 over a source
  // width of 100 gives f of 4, so a selection left of 80 lands at source.Left + 20.
  const double f = double(target.Right) / source.Width();
  const double g = double(target.Bottom) / source.Height();
  TRect zoomed;
  zoomed.Left = Round(selection.Left / f + source.Left);
  zoomed.Right = zoomed.Left + Round(selection.Width() / f);
  zoomed.Top = Round(selection.Top / g + source.Top);
  zoomed.Bottom = zoomed.Top + Round(selection.Height() / g);
  // A selection of one row would leave nothing to show.
  if (zoomed.Width() < 1 || zoomed.Height() < 1) return source;
  return zoomed;
}

TZoomNavigator ZoomNavigator(int width, int height, int border, const TRect& source, int imageWidth,
                             int imageHeight) {
  TZoomNavigator n;
  // The strips are one border wide, and the corner reaches one pixel into both of them.
  n.RightStrip = {width - border, 0, width, height - border};
  n.BottomStrip = {0, height - border, width - border, height};
  n.Corner = {width - border - 1, height - border - 1, width, height};
  const double sx = imageWidth > 0 ? double(width - border) / imageWidth : 0;
  const double sy = imageHeight > 0 ? double(height - border) / imageHeight : 0;
  // The thumbs are inset 2 pixels at each end. A zero-sized picture gives a scale of 0, which puts
  // the thumbs at the start of their strips.
  n.HorzThumb = {Round(source.Left * sx) + 2, height - border + 2, Round(source.Right * sx) - 2,
                 height - 2};
  n.VertThumb = {width - border + 2, Round(source.Top * sy) + 2, width - 2,
                 Round(source.Bottom * sy) - 2};
  return n;
}

}  // namespace pixolet
