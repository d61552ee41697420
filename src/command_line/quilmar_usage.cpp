/*
 * Defines the converter's identity, the name, version and usage text that answerCommandLine
 * prints.
 */
#include "command_line/command_line.h"
#include "quilmar_version.h"

namespace quilmar {

// The header's extern declaration gives this const object external linkage; without that include
// it would be local to this file. The usage text is streamed as it stands, so it must bring its
// own last line feed, and "\\r" shows as \r for the shell's printf.
const ProgramIdentity kQuilmar{
    "quilmar", kProjectVersion,
    "Usage: quilmar\n"
    "       quilmar --help | --version\n"
    "\n"
    "Converts a drawing in ASCII DXF into the source of a Pascal program that redraws it.\n"
    "Start it in the folder that holds the drawings: it clears the screen, lists them, asks\n"
    "for a name without its extension and converts NAME.DXF into NAME.PAS beside it.\n"
    "\n"
    "It takes no other arguments. To script a conversion, give the name on standard input,\n"
    "ended by a carriage return, and look for THE END (or a report line) in the output;\n"
    "the exit status is 0 at every end:\n"
    "\n"
    "  printf 'PLAN\\r' | quilmar > plan.log\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "More in the manual: man quilmar\n"};

}  // namespace quilmar
