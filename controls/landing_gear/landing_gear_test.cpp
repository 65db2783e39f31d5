#include <gtest/gtest.h>
TEST(LandingGear, Placeholder) {}
