// MESH (a subdivision mesh) at level 0: its control cage, each face's edges drawn once.
#pragma once

#include "prep/drawing.h"
#include "prep/pen.h"

namespace quilmar::prep {

// The vertices follow code 92 (their count) as 10/20/30, the faces follow code 93 (the length
// of the list) as code 90 values: each face its corner count, then that many vertex indices.
// A mesh without faces draws the edge list after code 94 (pairs of indices). World
// coordinates, seen from above. False when it holds nothing to draw.
bool drawMeshEdges(const Entity& mesh, Pen& pen);

}  // namespace quilmar::prep
