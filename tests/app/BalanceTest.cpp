// The balance report: its statistics against worked values, the table and picture of a fixed seed
// the same run after run, and balance.svg a well-formed XML document with one bar per band.
// The program's runs play the path arena with few rounds, so they stay quick.
#include "app/Balance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "app/Progress.h"
#include "app/RunCrumble.h"
#include "app/SvgWriter.h"

namespace crumble::app {
namespace {

using crumble::testing::ReadFile;
using crumble::testing::RunCrumble;
using crumble::testing::TempDir;

// The bounds are the 95% Wilson interval, z = 1.96. For 38 of 40 the centre is (0.95 + 3.8416/80)
// / (1 + 3.8416/40) = 0.9106 and the half-width 0.0756, giving about 0.835 and 0.986.
TEST(BalanceTest, WilsonIntervalsMatchWorkedValues) {
  struct Case {
    int wins, rounds;
    double low, high;
  };
  const Case cases[] = {
      {38, 40, 0.8349, 0.9862},  // near the top the interval stays inside [0, 1]
      {0, 10, 0.0, 0.2775},
      {10, 10, 0.7225, 1.0},
      {50, 100, 0.4038, 0.5962},
  };
  for (const Case& c : cases) {
    const Interval i = WilsonInterval(c.wins, c.rounds);
    EXPECT_NEAR(i.low, c.low, 5e-4) << c.wins << "/" << c.rounds;
    EXPECT_NEAR(i.high, c.high, 5e-4) << c.wins << "/" << c.rounds;
  }
  // With no rounds the win rate could be anything, so the whole of [0, 1] is expected; a 0/0 would
  // give NaN and fail both checks.
  const Interval none = WilsonInterval(0, 0);
  EXPECT_EQ(none.low, 0.0);
  EXPECT_EQ(none.high, 1.0);
}

// The rank is p * (n - 1), counted from 0, with a straight line between neighbours: 0.1 of 11
// values is rank 1, the value 2, and 0.25 of {4, 8} is 4 + 0.25 * 4 = 5. An empty list gives 0.
TEST(BalanceTest, PercentilesLieBetweenTheNearestRanks) {
  const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_DOUBLE_EQ(Percentile(v, 0.1), 2.0);
  EXPECT_DOUBLE_EQ(Percentile(v, 0.9), 10.0);
  EXPECT_DOUBLE_EQ(Percentile({4, 8}, 0.25), 5.0);
  EXPECT_DOUBLE_EQ(Percentile({7}, 0.9), 7.0);
  EXPECT_DOUBLE_EQ(Percentile({}, 0.5), 0.0);
}

TEST(BalanceTest, ABandSumsUpItsRounds) {
  const BandReport b =
      SummariseBand("Gold", 14, {{10.0f, true, 1}, {20.0f, false, 3}, {30.0f, false, 2}, {40.0f, true, 1}});
  EXPECT_EQ(b.wins, 2);
  EXPECT_EQ(b.losses, 2);
  EXPECT_DOUBLE_EQ(b.winRate, 0.5);
  EXPECT_DOUBLE_EQ(b.meanSeconds, 25.0);
  // Four rounds put p10 at rank 0.3, so 10 + 0.3 * 10 = 13, and p90 at rank 2.7, so 30 + 0.7 * 10
  // = 37.
  EXPECT_DOUBLE_EQ(b.p10Seconds, 13.0);
  EXPECT_DOUBLE_EQ(b.p90Seconds, 37.0);
  EXPECT_DOUBLE_EQ(b.meanPlace, 1.75);
  EXPECT_LT(b.low, 0.5);
  EXPECT_GT(b.high, 0.5);
}

// A small check that text is well-formed XML: one root, every element closed in order, attributes
// quoted and not repeated, only the five predefined entities. Returns what is wrong, or "".
std::string XmlProblem(const std::string& xml, std::vector<std::string>& elements) {
  std::size_t at = 0;
  if (xml.starts_with("<?xml")) at = xml.find("?>") + 2;
  std::vector<std::string> open;
  bool rootSeen = false;
  auto entityOk = [&](std::size_t amp) {
    for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
      if (xml.compare(amp, std::char_traits<char>::length(e), e) == 0) return true;
    return false;
  };
  while (at < xml.size()) {
    const char c = xml[at];
    if (c != '<') {
      if (c == '&' && !entityOk(at)) return "a bad entity at " + std::to_string(at);
      if (open.empty() && !std::isspace(static_cast<unsigned char>(c))) return "text outside the root";
      ++at;
      continue;
    }
    // The first '>' ends the tag even inside a quoted value, so this check relies on attribute
    // values having it escaped as &gt;.
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) return "a tag never ends";
    std::string tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with("/")) {
      if (open.empty() || open.back() != tag.substr(1)) return "</" + tag.substr(1) + "> closes nothing open";
      open.pop_back();
      continue;
    }
    const bool selfClosing = tag.ends_with("/");
    if (selfClosing) tag.pop_back();
    // Group 1 is the element name, group 2 all its attributes. Comments and a DOCTYPE start with
    // '!', so they count as malformed here.
    static const std::regex shape(R"(^([A-Za-z_][\w.-]*)((\s+[A-Za-z_][\w.:-]*="[^"<]*")*)\s*$)");
    std::smatch m;
    if (!std::regex_match(tag, m, shape)) return "a malformed tag <" + tag + ">";
    std::vector<std::string> names;
    static const std::regex attribute(R"(([A-Za-z_][\w.:-]*)=")");
    // A named copy, because the regex iterator keeps pointing into the string it walks.
    const std::string attributes = m[2];
    for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      if (std::find(names.begin(), names.end(), name) != names.end()) return "a repeated attribute " + name;
      names.push_back(name);
    }
    // An empty stack after a first element means the root has closed. A self-closing root is never
    // pushed, so <a/><b/> is caught here too.
    if (open.empty() && rootSeen) return "a second root";
    rootSeen = true;
    // The whole tag text is kept, attributes included, so callers can look for a class. The list
    // is only appended to, never cleared.
    elements.push_back(tag);
    if (!selfClosing) open.push_back(m[1]);
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  return rootSeen ? "" : "no root element";
}

TEST(BalanceTest, TheXmlCheckCatchesBrokenDocuments) {
  std::vector<std::string> ignored;
  EXPECT_EQ(XmlProblem("<a><b x=\"1\"/></a>", ignored), "");
  // One document for each kind of fault: crossed closing tags, an unquoted value, two roots, an
  // entity XML does not predefine, a repeated attribute and an element left open.
  for (const char* bad :
       {"<a><b></a></b>", "<a x=1/>", "<a/><b/>", "<a>&nbsp;</a>", "<a x=\"1\" x=\"2\"/>", "<a>"})
    EXPECT_NE(XmlProblem(bad, ignored), "") << bad;
}

TEST(BalanceTest, TheWriterEscapesAndClosesEverything) {
  SvgWriter svg(10, 20);
  // The group is not closed here, so the document is well-formed only if Finish closes what is
  // still open.
  svg.Open("g", {{"id", "a\"<b>&"}});
  svg.Text({{"x", SvgWriter::Number(1.005)}}, "5 < 6 & \"so\"");
  std::vector<std::string> elements;
  const std::string text = svg.Finish();
  EXPECT_EQ(XmlProblem(text, elements), "") << text;
  EXPECT_NE(text.find("a&quot;&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(SvgWriter::Number(12.5), "12.5");
  // A small negative number that rounds to zero must lose its sign as well, not come out as "-0".
  EXPECT_EQ(SvgWriter::Number(-0.001), "0");
  EXPECT_EQ(SvgWriter::Number(3), "3");
}

TEST(BalanceTest, AFixedSeedGivesTheSameReportTwiceAndAPictureWithFiveBars) {
  TempDir dir("balance");
  std::string tables[2], pictures[2];
  for (int run = 0; run < 2; ++run) {
    // Each run gets its own folder, so the second picture cannot be the first one read again.
    const std::string out = (dir.path() / std::to_string(run)).string();
    const auto r = RunCrumble({"balance", "--rounds", "2", "--arena", "path", "--seed", "11", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress bar when standard error is not a terminal";
    tables[run] = r.out;
    pictures[run] = ReadFile(std::filesystem::path(out) / "balance.svg");
  }
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_TRUE(tables[0].starts_with("balance: arena=path rounds=2 seed=11\nband")) << tables[0];
  // The leading line break and the trailing space tie each name to the first column of a table
  // row.
  for (const char* band : {"\nBronze ", "\nSilver ", "\nGold ", "\nPlatinum ", "\nDiamond "})
    EXPECT_NE(tables[0].find(band), std::string::npos) << band << " in\n" << tables[0];

  std::vector<std::string> elements;
  ASSERT_EQ(XmlProblem(pictures[0], elements), "");
  ASSERT_FALSE(elements.empty());
  EXPECT_TRUE(elements.front().starts_with("svg ")) << elements.front();
  int bars = 0, intervals = 0, spreads = 0;
  // Each test adds 0 or 1. Bars must also be rect elements, while the other two classes may sit on
  // any element.
  for (const std::string& e : elements) {
    bars += e.starts_with("rect ") && e.find("class=\"bar\"") != std::string::npos;
    intervals += e.find("class=\"interval\"") != std::string::npos;
    spreads += e.find("class=\"spread\"") != std::string::npos;
  }
  EXPECT_EQ(bars, 5);
  EXPECT_EQ(intervals, 5);
  EXPECT_EQ(spreads, 5);
}

TEST(ProgressTest, TheBarShowsRoundsRateAndTimeLeftAndNothingWhenNotShown) {
  Progress shown("simulate", "rounds", 100, stderr, false);
  // 25 of 100 fills 6 of the 24 cells; 25 rounds in 5 s is 5.0/s, and the 75 left take 15 s. With
  // no time passed there is no rate to divide by, so the estimate is left out.
  EXPECT_EQ(shown.Line(25, 5.0), "simulate [######..................] 25/100 rounds  5.0/s  15 s left");
  EXPECT_EQ(shown.Line(0, 0.0), "simulate [........................] 0/100 rounds  -/s");

  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The hidden bar goes first because both write to the same file, and the position must still
    // be 0 after it.
    Progress hidden("balance", "rounds", 10, out, false);
    for (int i = 0; i <= 10; ++i) hidden.Update(i);
  }
  EXPECT_EQ(std::ftell(out), 0L) << "not a terminal: not a byte";
  {
    Progress drawn("balance", "rounds", 10, out, true);
    drawn.Update(10);
  }
  // C requires repositioning between writing to a stream and reading from it.
  std::rewind(out);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  const std::string written(buffer, n);
  EXPECT_NE(written.find("10/10 rounds"), std::string::npos) << written;
  EXPECT_TRUE(written.ends_with("\r\033[K")) << "the line is cleared at the end";
}

}  // namespace
}  // namespace crumble::app
