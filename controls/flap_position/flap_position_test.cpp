#include <gtest/gtest.h>
TEST(FlapPosition, Placeholder) {}
