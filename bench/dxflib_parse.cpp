// dxflib_parse: a peer for bench/prep, a streaming reader built on dxflib (libdxflib-dev, a
// test tool only): every entity handed to a creation interface that keeps nothing but a count.
//
//   dxflib_parse FILE
#include <cstdio>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

class Counter : public DL_CreationAdapter {
 public:
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addVertex(const DL_VertexData&) override { ++entities; }
  void addSpline(const DL_SplineData&) override { ++entities; }
  void addControlPoint(const DL_ControlPointData&) override { ++entities; }
  void addKnot(const DL_KnotData&) override { ++entities; }
  void addInsert(const DL_InsertData&) override { ++entities; }
  void addMText(const DL_MTextData&) override { ++entities; }
  void addHatch(const DL_HatchData&) override { ++entities; }
  void addHatchEdge(const DL_HatchEdgeData&) override { ++entities; }
  unsigned long long entities = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxflib_parse FILE\n");
    return 2;
  }
  Counter counter;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &counter)) {
    std::fprintf(stderr, "dxflib_parse: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("%llu calls\n", counter.entities);
  return 0;
}
