/*
 * Holds the fixed Pascal lines that declare the variables, start graphics mode and later shut it
 * down.
 */
#include "conversion/program_frame.h"

namespace quilmar {

const std::array<std::string_view, 19> kHeaderAfterProgramLine{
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
    " ",
};

// The `end.` here closes the `begin` in the header lines, so the two tables must change together.
const std::array<std::string_view, 8> kTrailer{
    " ",
    " { Fim da Rotina Criada por QUILMAR }",
    " ",
    " readln;",
    " CloseGraph;",
    " ",
    "end.",
    " ",
};

}  // namespace quilmar
