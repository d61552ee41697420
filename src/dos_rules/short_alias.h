#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

// Names that a short name cannot hold, as a long-name file system offers them to a DOS program.

// Whether `name`, upper-cased, is a valid short name: a base of 1 to 8 bytes, at most one dot
// and an extension of at most 3 bytes, none of the refused bytes, no wildcard.
bool isShortName(std::string_view name);

// The alias of every name of one folder (`names`, all its entries) that is not a short name:
// the first six bytes of its base (before the last dot) that a short name may hold, "~", a
// number, and the first three such bytes of its last extension, upper-cased
// ("floor-plan-v2.dxf" gives "FLOOR-~1.DXF", "x.y.dxf" gives "XY~1.DXF"). Names sharing that
// form are numbered in the byte order of the names, from 1; a number that would give a real
// short name of the folder is passed over, and from 10 on the base gives up a byte per digit.
std::map<std::string, std::string> shortAliases(const std::vector<std::string>& names);

// The name a DOS program sees for `name`: upper-cased, or its alias among `aliases`.
std::string shortNameOf(const std::string& name, const std::map<std::string, std::string>& aliases);

}  // namespace quilmar
