// The parsing modules and their .Repl twins offer the platform's parser.
#include <gtest/gtest.h>

#include "Text/Read/Compat.hpp"
#include "Text/Read/Compat/Repl.hpp"
#include "Text/Read/Lex/Compat.hpp"
#include "Text/Read/Lex/Compat/Repl.hpp"

namespace foundry::modules_read_test {

namespace {

TEST(Modules, ReadModulesOfferTheParser) {
  EXPECT_EQ(text_read_compat_repl::readMaybe<platform::Int>(U"42"),
            platform::Just(platform::Int{42}));
}

}  // namespace

}  // namespace foundry::modules_read_test
