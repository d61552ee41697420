#include "dos_rules/short_alias.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_process_run.h"

namespace quilmar {
namespace {

TEST(ShortAlias, WhichNamesAShortNameHolds) {
  for (const char* name : {"PLAN.DXF", "plan.dxf", "X", "A B.DXF", "ABCDEFGH.ABC", "FLOOR-~1.DXF",
                           "X.", "\xe9t\xe9.DXF"}) {
    EXPECT_TRUE(isShortName(name)) << name;
  }
  for (const char* name : {"", ".DXF", "VERYLONGNAME.DXF", "X.Y.DXF", "PLAN.DXFX", "A+B.DXF",
                           "A;B", "WHAT?.DXF", "\x1b[2J.DXF", "ABCDEFGHI"}) {
    EXPECT_FALSE(isShortName(name)) << name;
  }
}

TEST(ShortAlias, FormNumberingAndRealShortNamesPassedOver) {
  struct Case {
    std::vector<std::string> folder;
    std::map<std::string, std::string> aliases;
  };
  const Case cases[] = {
      {{"floor-plan-v2.dxf", "x.y.dxf", "PLAN.DXF"},
       {{"floor-plan-v2.dxf", "FLOOR-~1.DXF"}, {"x.y.dxf", "XY~1.DXF"}}},
      // In byte order of the long names, whatever order the folder gives them in.
      {{"floor-plan-v3.dxf", "floor-plan-v2.dxf", "Floor-plan.dxf"},
       {{"Floor-plan.dxf", "FLOOR-~1.DXF"},
        {"floor-plan-v2.dxf", "FLOOR-~2.DXF"},
        {"floor-plan-v3.dxf", "FLOOR-~3.DXF"}}},
      // Never a real short name of the folder.
      {{"FLOOR-~1.DXF", "floor-plan.dxf"}, {{"floor-plan.dxf", "FLOOR-~2.DXF"}}},
      // Refused bytes left out; the last extension's first three bytes; none without a dot.
      {{"a+b;c.tar.gzip", "verylongname", ".hidden.dxf"},
       {{"a+b;c.tar.gzip", "ABCTAR~1.GZI"}, {"verylongname", "VERYLO~1"}, {".hidden.dxf", "HIDDEN~1.DXF"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(shortAliases(c.folder), c.aliases);

  // From the tenth on, the base gives up a byte for the second digit.
  std::vector<std::string> folder;
  for (int i = 0; i < 11; ++i) folder.push_back("drawing-" + std::string(1, char('a' + i)) + ".dxf");
  const auto aliases = shortAliases(folder);
  EXPECT_EQ(aliases.at("drawing-a.dxf"), "DRAWIN~1.DXF");
  EXPECT_EQ(aliases.at("drawing-i.dxf"), "DRAWIN~9.DXF");
  EXPECT_EQ(aliases.at("drawing-j.dxf"), "DRAWI~10.DXF");
  EXPECT_EQ(aliases.at("drawing-k.dxf"), "DRAWI~11.DXF");
}

TEST(ShortAlias, ListedAndOpenedByItsAliasInAnyFolderOfThePath) {
  InProcessRun run(InProcessRun::redirected("PLANS-~1\\XY~1\r"));
  run.files().addFile("/WORK/floor-plan-v2.dxf", drawingWithEntities({}));
  run.files().addFile("/WORK/plans-2024/x.y.dxf",
                      drawingWithEntities({"  0", "POINT", " 10", "1.0", " 20", "2.0"}));
  EXPECT_EQ(run.run(), 0);
  EXPECT_NE(run.output().find("FLOOR-~1.DXF"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("THE END"), std::string::npos) << run.output();
  // A new program file takes the typed short name.
  EXPECT_NE(run.files().contents("/WORK/plans-2024/XY~1.PAS").find("PutPixel"), std::string::npos);
}

}  // namespace
}  // namespace quilmar
