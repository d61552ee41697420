#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quilmar::platform {

// Reads and writes on a descriptor that whoever started the program may have left
// non-blocking: "try again" waits until the descriptor is ready and tries again, an interrupted
// call is made again, and a write that fails is tried twice more before its bytes are given up
// (a lost terminal write can leave the cursor hidden).

// Writes all of `bytes`; false when some of them were lost.
bool writeWhole(int fd, std::string_view bytes);
// Reads at most `count` bytes into `into`: how many came, 0 at the end, nothing on a failure.
std::optional<std::size_t> readSome(int fd, char* into, std::size_t count);

}  // namespace quilmar::platform
