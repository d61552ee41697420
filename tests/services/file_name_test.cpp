/*
 * Checks how a typed DOS name is completed against a current directory, giving a full DOS name and
 * the matching POSIX path, or a failure number. Most tests are tables of names: complete turns the
 * result or the RunFailure into one variant, and expectAll compares it with the expected entry for
 * one directory. A directory of nullopt stands for having no usable current directory. The last
 * test calls completeName directly, because it looks at the POSIX path and at where the typed part
 * begins in it.
 */
#include "services/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "dos_rules/run_failure.h"

namespace quilmar {
namespace {

// The completed name, or the failure number.
std::variant<std::string, int> complete(std::string_view name,
                                        const std::optional<std::string>& directory,
                                        WildcardUse wildcards = WildcardUse::Refused) {
  try {
    return completeName(name, directory, wildcards).dosName;
  } catch (const RunFailure& failure) {
    return failure.number();
  }
}

struct Case {
  std::string_view name;
  std::variant<std::string, int> expected;
};

void expectAll(std::initializer_list<Case> cases, const std::optional<std::string>& directory,
               WildcardUse wildcards = WildcardUse::Refused) {
  for (const Case& c : cases) {
    const auto result = complete(c.name, directory, wildcards);
    // The comparison is the same in both branches and only the message differs. Variants holding
    // different alternatives are unequal, so a name where a number is expected fails, and so does
    // the reverse.
    if (const auto* number = std::get_if<int>(&c.expected)) {
      EXPECT_EQ(result, c.expected) << "'" << c.name << "' should fail with " << *number;
    } else {
      EXPECT_EQ(result, c.expected) << "'" << c.name << "'";
    }
  }
}

TEST(FileName, ExamplesWithWorkAsCurrentDirectory) {
  // Without a dot, the characters after the eighth become the extension, so LONGDIRNAME gives
  // LONGDIRN.AME; with a dot after nine letters the name is refused. Extensions are cut to three
  // characters. From /WORK one ".." reaches the root, and a second one fails.
  expectAll(
      {
          {"plan.DXF", "C:\\WORK\\PLAN.DXF"},
          {"..\\PLAN.DXF", "C:\\PLAN.DXF"},
          {"\\PLAN.DXF", "C:\\PLAN.DXF"},
          {"SUB\\PLAN.DXF", "C:\\WORK\\SUB\\PLAN.DXF"},
          {"LONGDIRNAME\\P.DXF", "C:\\WORK\\LONGDIRN.AME\\P.DXF"},
          {"PLAN.DXFX", "C:\\WORK\\PLAN.DXF"},
          {"A B.DXF", "C:\\WORK\\A B.DXF"},
          {".DXF", 64},
          {"PLAN.DXF.DXF", 64},
          {"A.B.DXF", 64},
          {"ABCDEFGHI.DXF", 64},
          {"P;Q.DXF", 64},
          {"*.DXF", 64},
          {"..\\..\\P.DXF", 64},
          {"..\\..\\..\\P.DXF", 64},
      },
      "/WORK");
}

TEST(FileName, NamesAsTheConverterFormsThem) {
  expectAll(
      {
          {".DXF", 64},           // empty typed name
          {"PLAN.DXF.DXF", 64},   // typed with its extension
          {"ABCDEFGHI.DXF", 64},  // nine-letter base
          {"A.B.DXF", 64},        // a dot in the last component
          {"plan.DXF", "C:\\WORK\\PLAN.DXF"},
          {"sub/Plan.DXF", "C:\\WORK\\SUB\\PLAN.DXF"},
          {"LPT1.DXF", "C:\\WORK\\LPT1.DXF"},  // no colon: an ordinary name
          {"12345678.DXF", "C:\\WORK\\12345678.DXF"},
      },
      "/WORK");
  // A device form needs the colon straight after a known device word, in either case. What follows
  // the colon does not matter.
  for (std::string_view word : {"SCRN:.DXF", "kybd:.PAS", "COM1:.DXF", "pipe:.DXF", "Lpt3:X"}) {
    EXPECT_TRUE(isDeviceForm(word)) << word;
  }
  for (std::string_view word : {"LPT1.DXF", "SCRN", "LPT4:", "CON:.DXF", "COMX:", "SCRN.:"}) {
    EXPECT_FALSE(isDeviceForm(word)) << word;
  }
}

TEST(FileName, DriveAndCurrentDirectory) {
  // "C:" without a separator continues from the current directory, whose case is kept, while a
  // leading separator starts at the root. Typed components are put in upper case, and a drive
  // other than C fails with 68.
  expectAll(
      {
          {"", 52},
          {"C:PLAN", "C:\\home\\Ana\\WORK\\PLAN"},  // the directory keeps its case
          {"c:\\x", "C:\\X"},
          {"C:", "C:\\home\\Ana\\WORK\\"},
          {"D:PLAN", 68},
          {"a:\\PLAN", 68},
          {"1:PLAN", 68},
          {"d:;", 68},  // the drive is settled before the bytes are checked
          {"/home/ana/plan", "C:\\HOME\\ANA\\PLAN"},
      },
      "/home/Ana/WORK");
  // At the root no second separator is added, and ".." has nowhere to go.
  expectAll({{"PLAN", "C:\\PLAN"}, {"..", 64}, {".\\P", "C:\\P"}, {"\\", "C:\\"}}, "/");
  // Without a current directory only names that start at the root can be completed; relative ones
  // fail with 68.
  expectAll({{"PLAN", 68}, {"C:PLAN", 68}, {"\\PLAN", "C:\\PLAN"}, {"C:/P", "C:\\P"}},
            std::nullopt);
}

TEST(FileName, ComponentRules) {
  // A component of one or two dots acts as a step, but dots at the start of any other component
  // are refused. A final "." adds nothing, so the name ends in a separator. Extension characters
  // past the third are dropped, yet a second dot after them still fails.
  expectAll(
      {
          {".\\P", "C:\\A\\B\\P"},
          {"..\\P", "C:\\A\\P"},
          {"..\\..\\P", "C:\\P"},
          {"X\\..\\P", "C:\\A\\B\\P"},
          {"...\\P", 64},
          {"..X\\P", 64},
          {".X\\P", 64},
          {"X\\.", "C:\\A\\B\\X\\"},
          {"X\\\\P", "C:\\A\\B\\X\\P"},  // an empty component adds nothing
          {"ABCDEFGHIJKLMN", "C:\\A\\B\\ABCDEFGH.IJK"},
          {"ABCDEFGH.", "C:\\A\\B\\ABCDEFGH."},
          {"ABCDEFGH.IJKL.M", 64},
          {"A*\\P", "C:\\A\\B\\A*\\P"},  // wildcards pass in earlier components
          {"P?", 64},
          {"\x7f\x80\xff", "C:\\A\\B\\\x7f\x80\xff"},
      },
      "/A/B");
  // Each byte is put between valid letters, so it alone can cause the failure.
  for (char refused : std::string_view("\"+,:;<=>[]|\x01\x1f\t")) {
    std::string name = std::string("PQ") + refused + "R";
    EXPECT_EQ(complete(name, "/A"), (std::variant<std::string, int>(64))) << int(refused);
  }
  // The length is given explicitly because the null byte would otherwise end the name after P.
  EXPECT_EQ(complete(std::string_view("P\0Q", 3), "/A"), (std::variant<std::string, int>(64)));
}

TEST(FileName, WildcardsForTheListing) {
  // The same "*.DXF" fails with 64 under the default WildcardUse::Refused.
  expectAll({{"*.DXF", "C:\\WORK\\*.DXF"}, {"?X*.*", "C:\\WORK\\?X*.*"}}, "/WORK",
            WildcardUse::AllowedInLastName);
}

TEST(FileName, CompletedNameHoldsAtMost129Bytes) {
  // "C:\" + 119 bytes of directory + "\" = 123 bytes; six typed bytes fill it up.
  const std::string directory = "/" + std::string(119, 'd');
  const std::string prefix = "C:\\" + std::string(119, 'd') + "\\";
  ASSERT_EQ(prefix.size(), 123u);
  EXPECT_EQ(complete("ABCDEF", directory), (std::variant<std::string, int>(prefix + "ABCDEF")));
  EXPECT_EQ(complete("ABCDEFG", directory), (std::variant<std::string, int>(64)));
  // Dropped extension bytes do not count.
  EXPECT_EQ(complete("AB.CDEFGHIJ", directory),
            (std::variant<std::string, int>(prefix + "AB.CDE")));
}

TEST(FileName, PosixPathAndTypedPart) {
  struct PathCase {
    std::string_view name;
    std::string_view directory;
    std::string_view posixPath;
    // Index in posixPath of the separator before the typed part: /home/Ana/WORK has 14 bytes, so
    // PLAN.DXF follows the slash at 14. It is 0 when nothing of the current directory is left in
    // front.
    std::size_t typedStart;
  };
  const PathCase cases[] = {
      {"plan.dxf", "/home/Ana/WORK", "/home/Ana/WORK/PLAN.DXF", 14},
      {"sub\\plan", "/WORK", "/WORK/SUB/PLAN", 5},
      {"..\\plan", "/home/Ana", "/home/PLAN", 5},
      {"..\\plan", "/home", "/PLAN", 0},
      {"\\home\\plan", "/home", "/HOME/PLAN", 0},
      {"plan", "/", "/PLAN", 0},
      {"sub\\", "/W", "/W/SUB/", 2},
      {"..", "/W/X", "/W/", 2},
  };
  for (const PathCase& c : cases) {
    const CompletedName completed = completeName(c.name, std::string(c.directory));
    EXPECT_EQ(completed.posixPath, c.posixPath) << c.name << " in " << c.directory;
    EXPECT_EQ(completed.typedStart, c.typedStart) << c.name << " in " << c.directory;
  }
}

}  // namespace
}  // namespace quilmar
