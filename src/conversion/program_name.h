#pragma once

#include <string>
#include <string_view>

namespace quilmar {

// The identifier of the generated program's first line, made from the typed name: its part after
// the last "\", "/" or ":", every byte but A-Z, a-z, 0-9 and "_" replaced by "_", a "_" in front
// when it is empty or begins with a digit, and a "_" appended to a Pascal reserved word or to the
// name of a unit the program loads (Graph, Crt, System). Typed case is kept: "plan" gives "plan",
// "..\A B" gives "A_B", "3D" gives "_3D", "END" gives "END_".
std::string programIdentifier(std::string_view typedName);

}  // namespace quilmar
