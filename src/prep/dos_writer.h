// The six kinds as a minimal R12 drawing in the layout the converter reads: CR LF lines, group
// codes right-justified in three characters, each entity holding only the codes its reader takes
// with the completing code last.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prep/extents.h"
#include "prep/shapes.h"

namespace quilmar::prep {

std::string writeDosDrawing(const std::vector<Shape>& shapes);

// The same in pieces, for a body written as it is made: the head up to the ENTITIES section
// (it holds the extents, known at the end), each entity, and the tail.
std::string dosHead(const Extents& box);
void appendDosEntity(std::string& out, const Shape& shape);
inline constexpr std::string_view kDosTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

}  // namespace quilmar::prep
