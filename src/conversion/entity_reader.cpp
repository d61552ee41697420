#include "conversion/entity_reader.h"

#include <initializer_list>
#include <string_view>

#include "conversion/pascal_literal.h"

namespace quilmar {

namespace {

constexpr float kBottom = CoordinateMapper::kScreenBottom;

// Statements are plain concatenations: the blank before each number comes from its text.
std::string concatenate(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (auto piece : pieces) size += piece.size();
  std::string statement;
  statement.reserve(size);
  for (auto piece : pieces) statement += piece;
  return statement;
}

}  // namespace

NumberSlot EntityReader::plain(std::source_location at) {
  return mapper_.plainValue(nextLine(at));
}

NumberSlot EntityReader::vertical(float base, std::source_location at) {
  return mapper_.verticalValue(nextLine(at), base);
}

void EntityReader::emitLine(const NumberSlot& xa, const NumberSlot& ya, const NumberSlot& xb,
                            const NumberSlot& yb) {
  writer_.emit(concatenate({"  line(", xa.text, ",", ya.text, ",", xb.text, ",", yb.text, " );"}));
}

void EntityReader::readLineEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x1 = plain();
    } else if (code == " 20") {
      slots_.y1 = vertical(kBottom);
    } else if (code == " 11") {
      slots_.x2 = plain();
    } else if (code == " 21") {
      slots_.y2 = vertical(kBottom);
      break;
    }
  }
  emitLine(slots_.x1, slots_.y1, slots_.x2, slots_.y2);
}

void EntityReader::readCircleEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x1 = plain();
    } else if (code == " 20") {
      slots_.y1 = vertical(kBottom);
    } else if (code == " 40") {
      slots_.radius = plain();
      break;
    }
  }
  writer_.emit(
      concatenate({"  circle(", slots_.x1.text, ",", slots_.y1.text, ",", slots_.radius.text, " );"}));
}

void EntityReader::readArcEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x1 = plain();
    } else if (code == " 20") {
      slots_.y1 = vertical(kBottom);
    } else if (code == " 40") {
      slots_.radius = plain();
    } else if (code == " 50") {
      slots_.startAngle = plain();
    } else if (code == " 51") {
      slots_.endAngle = plain();
      break;
    }
  }
  // Centre, start angle, end angle, radius: the radius comes first in the drawing, last here.
  writer_.emit(concatenate({"  arc(", slots_.x1.text, ",", slots_.y1.text, ",",
                            slots_.startAngle.text, ",", slots_.endAngle.text, ",",
                            slots_.radius.text, ");"}));
}

void EntityReader::readTextEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x1 = plain();
    } else if (code == " 20") {
      slots_.y1 = vertical(CoordinateMapper::kTextBaseline);
    } else if (code == "  1") {
      slots_.text = nextLine();
      break;
    }
  }
  writer_.emit(concatenate({"  OutTextXY(", slots_.x1.text, ",", slots_.y1.text, ",",
                            pascalLiteral(slots_.text), ");"}));
}

void EntityReader::readSolidEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x1 = plain();
    } else if (code == " 20") {
      slots_.y1 = vertical(kBottom);
    } else if (code == " 11") {
      slots_.x2 = plain();
    } else if (code == " 21") {
      slots_.y2 = vertical(kBottom);
    } else if (code == " 12") {
      slots_.x3 = plain();
    } else if (code == " 22") {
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
  writer_.emit(concatenate({"  FloodFill(", fillX.text, ",", fillY.text, ",15 );"}));
}

void EntityReader::readPointEntity() {
  for (;;) {
    const std::string code = nextLine();
    if (code == " 10") {
      slots_.x2 = plain();
    } else if (code == " 20") {
      slots_.y2 = vertical(kBottom);
      break;
    }
  }
  writer_.emit(concatenate({"  PutPixel(", slots_.x2.text, ",", slots_.y2.text, ", 15 );"}));
}

}  // namespace quilmar
