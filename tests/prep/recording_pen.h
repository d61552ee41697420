// A Pen that keeps what a drawing step draws, in the step's own coordinates.
#pragma once

#include <span>
#include <vector>

#include "prep/pen.h"

namespace quilmar::prep::testing {

// Keeps each call in the list for its kind, in the order the calls came, so a test can compare the
// output as plain data. Order between kinds is lost: a fill drawn between two lines leaves no
// trace of its place. Points and rings are copied, because a span owns nothing and the caller's
// buffer may be gone when the test looks.
struct RecordedPolyline {
  std::vector<Vec2> points;
  bool closed = false;
};

class RecordingPen final : public Pen {
 public:
  std::vector<std::pair<Vec2, Vec2>> lines;
  std::vector<RecordedPolyline> polylines;
  std::vector<Conic> conics;
  std::vector<Vec2> points;
  std::vector<std::vector<std::vector<Vec2>>> fills;
  std::vector<TextRun> texts;
  std::vector<MTextRun> mtexts;

  void line(Vec2 from, Vec2 to) override { lines.emplace_back(from, to); }
  void polyline(std::span<const Vec2> p, bool closed) override {
    polylines.push_back({{p.begin(), p.end()}, closed});
  }
  void conic(const Conic& c) override { conics.push_back(c); }
  void point(Vec2 at) override { points.push_back(at); }
  void fill(std::span<const std::vector<Vec2>> rings) override {
    fills.emplace_back(rings.begin(), rings.end());
  }
  void text(const TextRun& run) override { texts.push_back(run); }
  void mtext(const MTextRun& run) override { mtexts.push_back(run); }

  // Every straight piece drawn, lines and polyline segments alike.
  std::vector<std::pair<Vec2, Vec2>> segments() const {
    std::vector<std::pair<Vec2, Vec2>> all = lines;
    for (const RecordedPolyline& p : polylines) {
      // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap on an empty
      // polyline.
      for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
        all.emplace_back(p.points[i], p.points[i + 1]);
      // Two closed points would only retrace their one segment, so closing starts at three.
      if (p.closed && p.points.size() > 2) all.emplace_back(p.points.back(), p.points.front());
    }
    return all;
  }
};

}  // namespace quilmar::prep::testing
