// dime_parse: a peer for bench/prep, a reader built on the dime library (libdime-dev, a test
// tool only): reads the drawing into dime's model, nothing more.
//
//   dime_parse FILE
#include <cstdio>

#include <dime/Input.h>
#include <dime/Model.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dime_parse FILE\n");
    return 2;
  }
  dimeInput input;
  if (!input.setFile(argv[1])) {
    std::fprintf(stderr, "dime_parse: cannot open %s\n", argv[1]);
    return 1;
  }
  dimeModel model;
  if (!model.read(&input)) {
    std::fprintf(stderr, "dime_parse: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("%d sections\n", model.getNumSections());
  return 0;
}
