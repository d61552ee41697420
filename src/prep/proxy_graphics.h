// The graphics an entity carries for programs that do not know it: the proxy graphics stream
// (its byte count in code 92, or 160, and its bytes in the 310 chunks after it), a sequence of
// records, each its size and type then its data, little-endian, padded to four bytes.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "prep/drawing.h"
#include "prep/pen.h"
#include "prep/text_codes.h"

namespace quilmar::prep {

// The stream's bytes; empty when the entity has none or its chunks are not hexadecimal.
std::vector<unsigned char> proxyGraphicsOf(const Entity& entity);

struct ProxyDrawing {
  std::size_t drawn = 0;    // records that put ink on the pen
  std::size_t skipped = 0;  // records of a drawing kind this reader does not draw
  bool cutShort = false;    // a record's size runs past the stream's end
};

// Lines, polylines, polygons (filled while the stream's fill is on), light polylines (their
// centre lines), circles, arcs, meshes, shells and texts, through the stream's pushed matrices; points in world coordinates, seen
// from above (z dropped). Colours, layers and line types are ignored.
ProxyDrawing drawProxyGraphics(std::span<const unsigned char> stream,
                               const TextEncoding& encoding, Pen& pen);

}  // namespace quilmar::prep
