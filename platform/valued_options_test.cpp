/*
 * Runs a table of command lines through ReadValuedOptions against a two-option table, comparing
 * the problem text and, when there is none, the values.
 */
#include "platform/valued_options.h"

#include <gtest/gtest.h>

namespace {

// The order matters: shot is read back as values[0] and time-factor as values[1].
const std::vector<orv::ValuedOption> kOptions = {
    {"shot", "OUT.png", "a picture"},
    {"time-factor", "F", "a factor"},
};

TEST(ValuedOptions, ReadsBothFormsAndNamesWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string problem, shot, factor;
  } cases[] = {
      {{"p"}, "", "", ""},
      {{"p", "--shot", "a.png", "--time-factor=20"}, "", "a.png", "20"},
      {{"p", "--shot=x=y.png"}, "", "x=y.png", ""},  // only the first '=' parts name and value
      {{"p", "--shot", "a", "--shot", "b"}, "", "b", ""},  // the last one holds
      {{"p", "--shot"}, "missing value after --shot", "", ""},
      {{"p", "--shot="}, "--shot needs a value", "", ""},
      {{"p", "--shots", "a"}, "unknown option --shots", "", ""},
      {{"p", "-s"}, "unknown option -s", "", ""},
      {{"p", "a.png"}, "unexpected argument a.png", "", ""},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    std::vector<std::string> values;
    EXPECT_EQ(orv::ReadValuedOptions(c.args, kOptions, &values), c.problem) << line;
    // Checked for failing command lines too, and fatal, because the indexing below needs both
    // entries.
    ASSERT_EQ(values.size(), 2u) << line;
    // After a problem the values are not compared, since options read before it keep theirs.
    if (c.problem.empty()) {
      EXPECT_EQ(values[0], c.shot) << line;
      EXPECT_EQ(values[1], c.factor) << line;
    }
  }
}

}  // namespace
