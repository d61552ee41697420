#include <gtest/gtest.h>

#include "prep/dxf_reader.h"

TEST(Placeholder, Builds) { SUCCEED(); }
