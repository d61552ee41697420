// Text from a drawing or a path as it can safely stand in a message on a terminal: every byte
// outside printable ASCII as \xNN, so that a drawing cannot send control sequences.
#pragma once

#include <string>
#include <string_view>

namespace quilmar::prep {

std::string shown(std::string_view bytes);

}  // namespace quilmar::prep
