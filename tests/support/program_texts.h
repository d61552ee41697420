#pragma once

// The texts the tests expect of a generated program, written out here by hand and not taken
// from the converter's own tables, so that a change to those shows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

inline constexpr std::array<std::string_view, 19> kHeaderAfterNameLines{
    " ",
    "{ MAKE FOR QUILMAR.EXE  }",
    "{ Zorvath Nov 2003 }",
    " ",
    "uses ",
    " Graph,Crt ;",
    " ",
    "var",
    " X, Y, Z : real;",
    " Driver,grMode,ErrCode : integer;",
    " Xa,Ya : word;",
    " ",
    "begin",
    " Driver := Detect ;",
    " InitGraph(Driver,grMode,'');",
    " SetAspectRatio(365,430);",
    " ",
    " { Inicio da Rotina Grafica Criada }",
    " "};
inline constexpr std::array<std::string_view, 8> kTrailerLines{
    " ", " { Fim da Rotina Criada por QUILMAR }", " ", " readln;", " CloseGraph;", " ", "end.",
    " "};

// Lines with CR LF after each, as drawings and generated programs hold them.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

template <std::size_t N>
std::string crlf(const std::array<std::string_view, N>& lines) {
  std::string bytes;
  for (auto line : lines) (bytes += line) += "\r\n";
  return bytes;
}

inline const std::string kHeaderAfterName = crlf(kHeaderAfterNameLines);
inline const std::string kTrailer = crlf(kTrailerLines);

// The whole header of the program named `identifier`.
inline std::string programHeader(const std::string& identifier) {
  return "program " + identifier + ";\r\n" + kHeaderAfterName;
}

}  // namespace quilmar
