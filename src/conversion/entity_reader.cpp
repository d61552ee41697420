#include "conversion/entity_reader.h"

#include "conversion/pascal_literal.h"

namespace quilmar {

namespace {
constexpr float kBottom = CoordinateMapper::kScreenBottom;
}  // namespace

NumberSlot EntityReader::plain(std::source_location at) {
  return mapper_.plainValue(PaddedLine{nextValue(at)});
}

NumberSlot EntityReader::vertical(float base, std::source_location at) {
  return mapper_.verticalValue(PaddedLine{nextValue(at)}, base);
}

// The blank before each number comes from its text.
void EntityReader::emitJoined(std::initializer_list<std::string_view> pieces) {
  statement_.clear();
  for (auto piece : pieces) statement_ += piece;
  writer_.emit(statement_);
}

void EntityReader::emitLine(const NumberSlot& xa, const NumberSlot& ya, const NumberSlot& xb,
                            const NumberSlot& yb) {
  emitNumbers("  line(", xa.text, ",", ya.text, ",", xb.text, ",", yb.text, " );");
}

void EntityReader::readLineEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x1 = plain();
    } else if (code == kCode20) {
      slots_.y1 = vertical(kBottom);
    } else if (code == kCode11) {
      slots_.x2 = plain();
    } else if (code == kCode21) {
      slots_.y2 = vertical(kBottom);
      break;
    }
  }
  emitLine(slots_.x1, slots_.y1, slots_.x2, slots_.y2);
}

void EntityReader::readCircleEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x1 = plain();
    } else if (code == kCode20) {
      slots_.y1 = vertical(kBottom);
    } else if (code == kCode40) {
      slots_.radius = plain();
      break;
    }
  }
  emitNumbers("  circle(", slots_.x1.text, ",", slots_.y1.text, ",", slots_.radius.text, " );");
}

void EntityReader::readArcEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x1 = plain();
    } else if (code == kCode20) {
      slots_.y1 = vertical(kBottom);
    } else if (code == kCode40) {
      slots_.radius = plain();
    } else if (code == kCode50) {
      slots_.startAngle = plain();
    } else if (code == kCode51) {
      slots_.endAngle = plain();
      break;
    }
  }
  // Centre, start angle, end angle, radius: the radius comes first in the drawing, last here.
  emitNumbers("  arc(", slots_.x1.text, ",", slots_.y1.text, ",", slots_.startAngle.text, ",",
              slots_.endAngle.text, ",", slots_.radius.text, ");");
}

void EntityReader::readTextEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x1 = plain();
    } else if (code == kCode20) {
      slots_.y1 = vertical(CoordinateMapper::kTextBaseline);
    } else if (code == kCode1) {
      slots_.text = nextValue();
      break;
    }
  }
  emitJoined(
      {"  OutTextXY(", slots_.x1.text, ",", slots_.y1.text, ",", pascalLiteral(slots_.text), ");"});
}

void EntityReader::readSolidEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x1 = plain();
    } else if (code == kCode20) {
      slots_.y1 = vertical(kBottom);
    } else if (code == kCode11) {
      slots_.x2 = plain();
    } else if (code == kCode21) {
      slots_.y2 = vertical(kBottom);
    } else if (code == kCode12) {
      slots_.x3 = plain();
    } else if (code == kCode22) {
      slots_.y3 = vertical(kBottom);
      break;
    }
  }
  // The outline is the triangle of the first three corners; the fourth is never read.
  emitLine(slots_.x1, slots_.y1, slots_.x2, slots_.y2);
  emitLine(slots_.x2, slots_.y2, slots_.x3, slots_.y3);
  emitLine(slots_.x3, slots_.y3, slots_.x1, slots_.y1);
  // Seeded at the centroid, which lies inside the triangle; three corners on one line enclose
  // nothing, and a fill there would flood the screen around them.
  if (CoordinateMapper::collinear(slots_.x1, slots_.y1, slots_.x2, slots_.y2, slots_.x3,
                                  slots_.y3)) {
    return;
  }
  const NumberSlot fillX = mapper_.fillValue(slots_.x1.whole, slots_.x2.whole, slots_.x3.whole);
  const NumberSlot fillY = mapper_.fillValue(slots_.y1.whole, slots_.y2.whole, slots_.y3.whole);
  emitNumbers("  FloodFill(", fillX.text, ",", fillY.text, ",15 );");
}

void EntityReader::readPointEntity() {
  for (;;) {
    const std::string_view code = nextCode();
    if (code == kCode10) {
      slots_.x2 = plain();
    } else if (code == kCode20) {
      slots_.y2 = vertical(kBottom);
      break;
    }
  }
  emitNumbers("  PutPixel(", slots_.x2.text, ",", slots_.y2.text, ", 15 );");
}

}  // namespace quilmar
