#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace quilmar::e2e {

inline const std::filesystem::path kExamples =
    std::filesystem::path(QUILMAR_SOURCE_DIR) / "examples";

// Lines with CR LF after each, as drawings and generated programs hold them.
inline std::string crlf(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The generated program's frame: the header after its program line, and the trailer.
inline const std::string kHeaderAfterName =
    crlf({" ", "{ MAKE FOR QUILMAR.EXE  }", "{ Zorvath Nov 2003 }", " ", "uses ", " Graph,Crt ;",
          " ", "var", " X, Y, Z : real;", " Driver,grMode,ErrCode : integer;", " Xa,Ya : word;",
          " ", "begin", " Driver := Detect ;", " InitGraph(Driver,grMode,'');",
          " SetAspectRatio(365,430);", " ", " { Inicio da Rotina Grafica Criada }", " "});
inline const std::string kTrailer = crlf({" ", " { Fim da Rotina Criada por QUILMAR }", " ",
                                          " readln;", " CloseGraph;", " ", "end.", " "});

}  // namespace quilmar::e2e
