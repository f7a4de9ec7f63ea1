#include "dialogs/verification/test_support.h"
TEST(Placeholder, X) {}
