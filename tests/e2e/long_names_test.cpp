// Names a short name cannot hold, on a real disk: listed by their alias, opened by it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_runner.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

// An alias is upper case: up to six characters, ~1, and at most three of the extension. So
// floor-plan-v2.dxf becomes FLOOR-~1.DXF, old.drawings becomes OLD~1.DRA, and house.v1.dxf loses
// its inner dot to become HOUSEV~1.DXF.
TEST(LongNames, ListedAndOpenedByTheirAlias) {
  TempFolder folder;
  fs::copy_file(kExamples / "PLAN.DXF", folder.path() / "floor-plan-v2.dxf");
  fs::create_directory(folder.path() / "old.drawings");
  fs::copy_file(kExamples / "HOUSE.DXF", folder.path() / "old.drawings" / "house.v1.dxf");

  const ProgramResult listed = runQuilmar(folder.path(), "FLOOR-~1\r");
  EXPECT_NE(listed.output.find("\r\nFLOOR-~1.DXF      \r\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("THE END"), std::string::npos) << listed.output;
  // The generated program takes the alias as its real name on disk, not the drawing's long name.
  EXPECT_TRUE(fs::exists(folder.path() / "FLOOR-~1.PAS"));

  const ProgramResult nested = runQuilmar(folder.path(), "OLD~1.DRA\\HOUSEV~1\r");
  EXPECT_NE(nested.output.find("THE END"), std::string::npos) << nested.output;
  EXPECT_TRUE(fs::exists(folder.path() / "old.drawings" / "HOUSEV~1.PAS"));
}

}  // namespace
}  // namespace quilmar::e2e
