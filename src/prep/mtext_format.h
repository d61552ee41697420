// MTEXT contents without their formatting codes, split into the lines of its paragraphs.
#pragma once

#include <string>
#include <vector>

namespace quilmar::prep {

// \P (and \X, \N, ^J) end a line; \S stacks become a/b; \A \C \F \H \Q \T \W \p and the like
// go with their argument up to ';'; \L \O \K switches and braces go; \~ is a blank; \\ \{ \}
// are the characters themselves. \U+ escapes are left for the text codes.
std::vector<std::u32string> mtextLines(const std::u32string& contents);

}  // namespace quilmar::prep
