// The six kinds as a minimal R12 drawing in the layout the converter reads: CR LF lines, group
// codes right-justified in three characters, each entity holding only the codes its reader takes
// with the completing code last.
#pragma once

#include <string>
#include <vector>

#include "prep/shapes.h"

namespace quilmar::prep {

std::string writeDosDrawing(const std::vector<Shape>& shapes);

}  // namespace quilmar::prep
