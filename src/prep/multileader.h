// MULTILEADER: its leader lines (straight or curved through their vertices) to the landing,
// the dogleg, closed filled arrowheads, and its content: the MTEXT, or a block inserted
// through a callback.
#pragma once

#include <functional>
#include <string_view>

#include "prep/drawing.h"
#include "prep/geometry.h"
#include "prep/pen.h"
#include "prep/text_codes.h"

namespace quilmar::prep {

// Inserts the block whose record has the handle, placed by the map (block coordinates to the
// leader's).
using BlockInserter = std::function<void(std::string_view recordHandle, const Affine& placement)>;

// The geometry is read from the entity's context data (CONTEXT_DATA{ ... }, its LEADER{ and
// LEADER_LINE{ groups), the line type (code 170: 0 none, 1 straight, 2 spline) after it.
// False when it holds neither a leader line nor content.
bool drawMultileader(const Entity& multileader, const TextEncoding& encoding, double tolerance,
                     Pen& pen, const BlockInserter& insertBlock);

}  // namespace quilmar::prep
