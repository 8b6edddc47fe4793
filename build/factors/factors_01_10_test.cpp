/*
 * Checks factor routines 1 to 10 against horses built from fixed-width records, where each case
 * sets only the fields it needs at given offsets. Each test loads a horse with Horse, calls one
 * routine on the frame and compares the text code it returns, or expects a Failure. Routines that
 * look up jockey or horse rates read files written beforehand with WriteRecords. Some routines
 * read earlier records, so several tests also check which record the buffer holds after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build/factors/factor_test_support.h"
#include "platform/fs/file_failure.h"

namespace volq {
namespace {

// Adds a marker check to the shared factor fixture, so tests can tell which record a routine left
// in the buffer.
class Factors01To10Test : public testing::FactorTest {
 protected:
  // Marks record k at an offset no routine reads, to see which record the
  // buffer holds after a routine.
  static constexpr int kMark = 1300;
  // Cases write 10 + k at kMark into record k, so record 3 carries "13" and ExpectOnRecord(3)
  // reads back exactly that text.
  void ExpectOnRecord(int k) { EXPECT_EQ(f().Ex(Slice{kMark, 2}), std::to_string(10 + k)); }
};

// The year and weight codes are the fields at 11 and 605 taken as they stand. The race count is r
// - 1 kept within 1..60: r = 1 and 2 both give "001", 60 gives "059", and 61 and 62 both stay at
// "060".
TEST_F(Factors01To10Test, YearWeightAndRaceCountAreTheFieldsAndRecordNumber) {
  std::vector<std::string> recs;
  // Sixty-two identical records, so every r in the counts table names an existing record and only
  // r = 63 runs past the end.
  for (int k = 1; k <= 62; ++k) recs.push_back(Ex({{11, "2021"}, {605, "550"}}));
  Horse("2019100001", recs, 1);
  EXPECT_EQ(f().Factor01Year(), "2021");
  EXPECT_EQ(f().Factor04Futan(), "550");
  struct {
    int r;
    const char* code;
  } counts[] = {{1, "001"}, {2, "001"}, {3, "002"}, {60, "059"}, {61, "060"}, {62, "060"}};
  for (const auto& c : counts) {
    f().r = c.r;
    EXPECT_EQ(f().Factor09RaceCount(), c.code) << c.r;
  }
  f().r = 63;
  EXPECT_THROW(f().Factor09RaceCount(), Failure) << "record r must exist";
}

// The fields are course (19), weekday (42), track (775), bracket (27) and horse number (28). The
// comments on the cases note which of these appear in the code and in what order. The expected
// codes differ in length by track, from three characters for track 24 to six for track 10.
TEST_F(Factors01To10Test, VenueWeekdayAndTrackByTrackCode) {
  struct {
    const char* course;
    const char* day;
    const char* track;
    const char* code;
  } cases[] = {
      {"10", "1", "10", "A10710"},  // horse number 07
      {"05", "6", "52", "5523"},    // track code before weekday
      {"01", "2", "11", "12411"},   // bracket 4
      {"09", "3", "18", "93418"},  {"03", "1", "21", "31417"}, {"03", "1", "22", "31418"},
      {"04", "2", "24", "424"},    {"00", "1", "29", "B14"},   {"11", "1", "00", "B001"},
      {"1 ", "7", "51", "B513"},
  };
  for (const auto& c : cases) {
    Horse("2019100001", {Ex({{19, c.course}, {42, c.day}, {775, c.track}, {27, "4"}, {28, "07"}})});
    EXPECT_EQ(f().Factor02VenueTrack(), c.code) << c.course << " " << c.day << " " << c.track;
  }
  // A blank weekday or a blank track code makes the routine fail rather than produce a shorter
  // code.
  for (auto bad : {std::pair{" ", "10"}, std::pair{"1", "  "}}) {
    Horse("2019100001", {Ex({{19, "01"}, {42, bad.first}, {775, bad.second}})});
    EXPECT_THROW(f().Factor02VenueTrack(), Failure);
  }
}

// The routine runs on record 2, and record 1 is the previous run, not abnormal (678 is "0").
// Record 2 supplies only the current distance. The last character compares the two distances as
// text: equal gives "D", shorter gives "1" and longer gives "2". So "0800" against " 800" gives
// "1", because a space sorts below "0".
TEST_F(Factors01To10Test, PreviousRunChangeOfGradeSurfaceAndDistance) {
  struct {
    const char* kind;
    const char* grade;
    const char* track;
    const char* before;
    const char* now;
    const char* code;
  } cases[] = {
      {"7", "C", "10", "1600", "1600", "C1D"},
      {"B", "C", "10", "1600", "1600", "BAD"},  // CBD
      {"A", "C", "10", "1800", "1600", "CA1"},
      {"B", "C", "52", "1400", "1200", "BAD"},  // CB1
      {"7", "A", "23", "1600", "1800", "BAD"},  // A22
      {"7", "B", "24", "1800", "1800", "BAD"},  // B2D
      {"7", " ", "51", "3000", "3200", "BAD"},  // " 32"
      {"7", " ", "10", "3000", "3200", " 12"},
      {"7", "E", "1Z", "1000", "1200", "E12"},  // "1Z" lies between "00" and "22" as text
      {"7", "E", " 5", "1000", "1200", "E32"},  // " 5" does not
      {"7", "E", "10", "0800", " 800", "E11"},  // same distance, other text: not "D"
  };
  for (const auto& c : cases) {
    Horse("2019100001",
          {Ex({{2, c.kind}, {744, c.grade}, {775, c.track}, {767, c.before}, {678, "0"}}),
           Ex({{767, c.now}, {764, "701"}})},
          2);
    EXPECT_EQ(f().Factor03PrevRunChange(), c.code) << c.kind << c.grade << c.track << c.now;
    // After reaching back to record 1, the routine must leave record 2 in the buffer, so Distance
    // reads the current run's value.
    EXPECT_EQ(f().Distance(), c.now) << "record r read again";
  }
}

// With no earlier run, the code is the field at 764 followed by a distance class: 1600 and 5000
// both give "01", and 5200 gives "02".
TEST_F(Factors01To10Test, PreviousRunChangeOnAFirstRunAndOverAnAbnormalRun) {
  struct {
    const char* now;
    const char* code;
  } firsts[] = {{"1600", "70101"}, {"5000", "70101"}, {"5200", "70102"}};
  for (const auto& c : firsts) {
    Horse("2019100001", {Ex({{767, c.now}, {764, "701"}})});
    EXPECT_EQ(f().Factor03PrevRunChange(), c.code) << c.now;
  }
  // Record 2 was abnormal: the run before it counts, and record 3 is read back.
  Horse("2019100001",
        {Ex({{744, "A"}, {775, "10"}, {767, "1600"}, {678, "0"}, {kMark, "11"}}),
         Ex({{744, "G"}, {775, "23"}, {767, "1200"}, {678, "1"}, {kMark, "12"}}),
         Ex({{767, "1600"}, {kMark, "13"}})},
        3);
  // Record 2 is skipped as abnormal, so record 1 is compared with record 3: grade "A", track "10"
  // in the first class and equal distances of 1600 give "A1D".
  EXPECT_EQ(f().Factor03PrevRunChange(), "A1D");
  ExpectOnRecord(3);
}

// The code depends only on the runs before record r. The current record may carry a blank prize,
// as the last case shows.
TEST_F(Factors01To10Test, PrizeMoneyClassOfEveryEarlierRun) {
  auto prize = [](const char* money, const char* abnormal = "0") {
    return Ex({{712, money}, {678, abnormal}});
  };
  struct {
    std::vector<std::string> recs;
    const char* code;
  } cases[] = {
      {{prize("00000000")}, "00"},  // first run
      {{prize("00000002"), prize("00000003", "1"), prize("00000000")}, "6"},
      {{prize("00000000"), prize("00000000"), prize("99999999")}, "00"},
      {{prize("00000001"), prize("99999999")}, "00"},
      {{prize("00000020"), prize("00000000")}, "13"},
      {{prize("99999999"), prize("99999999"), prize("99999999"), prize("")}, "66"},
  };
  for (const auto& c : cases) {
    // The last record is the one the routine runs on, so r equals the number of records.
    int32_t r = static_cast<int32_t>(c.recs.size());
    std::vector<std::string> recs = c.recs;
    // Marks only the current record, so ExpectOnRecord confirms the routine returned to it after
    // reading the earlier ones.
    recs.back().replace(kMark, 2, std::to_string(10 + r));
    Horse("2019100001", recs, r);
    EXPECT_EQ(f().Factor05PrizeLog(), c.code) << r;
    ExpectOnRecord(r);
  }
  // A blank prize among the earlier runs, and a sum beyond 32 bits, fail.
  Horse("2019100001", {prize("00000001"), prize("        "), prize("")}, 3);
  EXPECT_THROW(f().Factor05PrizeLog(), Failure);
  // The earlier prizes are summed in signed 32 bits. Twenty-two earlier runs of 99999999 total
  // 2,199,999,978, which passes 2,147,483,647 and fails.
  std::vector<std::string> rich(22, prize("99999999"));
  rich.push_back(prize(""));
  Horse("2019100001", rich, 23);
  EXPECT_THROW(f().Factor05PrizeLog(), Failure);
  // Twenty-one earlier runs total 2,099,999,979, which still fits, so the same data one run
  // shorter gives the top code "66".
  rich.erase(rich.begin());
  Horse("2019100001", rich, 22);
  EXPECT_EQ(f().Factor05PrizeLog(), "66");
}

// Only the first two characters of the symbol at 748 appear in the code. "N2" becomes "N0" on
// tracks 23 and 24, and any other symbol or track leaves it unchanged.
TEST_F(Factors01To10Test, RaceSymbolWithDirtN2AsN0) {
  struct {
    const char* symbol;
    const char* track;
    const char* code;
  } cases[] = {{"N2 ", "23", "N0"},
               {"N21", "24", "N0"},
               {"N2 ", "10", "N2"},
               {"N3 ", "23", "N3"},
               {"A1 ", "52", "A1"}};
  for (const auto& c : cases) {
    Horse("2019100001", {Ex({{748, c.symbol}, {775, c.track}})});
    EXPECT_EQ(f().Factor06RaceKigo(), c.code) << c.symbol << c.track;
  }
  // With "N2" and no track code, the routine must read the track and fails on the blank.
  Horse("2019100001", {Ex({{748, "N2 "}})});
  EXPECT_THROW(f().Factor06RaceKigo(), Failure);
}

// Jockey records are 121 wide, with the key at 0 and rates at 29, 35 and 41. Tracks 00, 10 and 22
// read the first rate, 23 and 29 the second, and 30, 51 and -1 the third. The first record of a
// key wins, since the later record with a zero rate would give "10".
TEST_F(Factors01To10Test, JockeyRateByCourseType) {
  WriteRecords("KISHUSEISEI.dat",
               {Rec(121, {{0, "01100"}, {29, "039999"}, {35, "012000"}, {41, "004000"}}),
                Rec(121, {{0, "01100"}, {29, "000000"}}),  // a later record of the key
                Rec(121, {{0, "02200"}, {29, "040000"}, {35, "100000"}, {41, "000000"}})});
  struct {
    const char* jockey;
    const char* track;
    const char* code;
  } cases[] = {
      {"01100", "10", "19"}, {"01100", "22", "19"}, {"01100", "23", "13"},
      {"01100", "29", "13"}, {"01100", "30", "11"}, {"01100", "-1", "11"},
      {"02200", "00", "19"},  // "110"
      {"02200", "24", "19"}, {"02200", "51", "10"}, {"03300", "10", "11"},
      {"03300", "  ", "11"},  // no match: the track code is not read
  };
  for (const auto& c : cases) {
    Horse("2019100001", {Ex({{613, c.jockey}, {775, c.track}})});
    EXPECT_EQ(f().Factor07KishuSeiseki(), c.code) << c.jockey << " " << c.track;
  }
  Horse("2019100001", {Ex({{613, "01100"}, {775, "  "}})});
  EXPECT_THROW(f().Factor07KishuSeiseki(), Failure);
}

// An all-zero or blank jockey or horse number returns the default at once, and the file is never
// created.
TEST_F(Factors01To10Test, NoJockeyOrHorseGivesTheDefaultWithoutOpeningTheFile) {
  for (const char* none : {"00000", "     "}) {
    Horse("2019100001", {Ex({{613, none}, {775, "10"}})});
    EXPECT_EQ(f().Factor07KishuSeiseki(), "11");
  }
  EXPECT_FALSE(Exists("KISHUSEISEI.dat"));
  for (const char* none : {"0000000000", "          "}) {
    Horse("2019100001", {Ex({{30, none}, {775, "10"}})});
    EXPECT_EQ(f().Factor08KyosobaValue(), "10");
  }
  EXPECT_FALSE(Exists("OPTION1N/KYOSOBA.dat"));
  // A horse to look up opens the file: one that cannot be read fails the
  // routine, a missing one reads as empty and is not made.
  Horse("2019100001", {Ex({{30, "2019100001"}, {775, "10"}})});
  {
    // An empty file is made unreadable only for the lifetime of this scope, so the Failure comes
    // from the read, not from the contents.
    WriteFile("OPTION1N/KYOSOBA.dat", "");
    testing::UnreadableFor unreadable(faults_, dir_->Path("OPTION1N/KYOSOBA.dat"));
    EXPECT_THROW(f().Factor08KyosobaValue(), Failure);
  }
  // Once the file is deleted, the lookup finds no record and gives the default "10", and the
  // routine does not recreate the file.
  dir_->Delete("OPTION1N/KYOSOBA.dat");
  EXPECT_EQ(f().Factor08KyosobaValue(), "10");
  EXPECT_FALSE(Exists("OPTION1N/KYOSOBA.dat"));
}

// Horse records are 228 wide, with the key at 0 and rates at 10 and 106. Tracks 10 and 49 read the
// first rate ("3"), while 50 and -1 read the second ("25"). As with the jockey file, the first
// record of a key is the one used, and an unknown horse gives "10".
TEST_F(Factors01To10Test, HorseRateOverallOrSteeplechase) {
  WriteRecords("OPTION1N/KYOSOBA.dat",
               {Rec(228, {{0, "2019100001"}, {10, "012345"}, {106, "100000"}}),
                Rec(228, {{0, "2019100001"}, {10, "000000"}})});
  struct {
    const char* horse;
    const char* track;
    const char* code;
  } cases[] = {{"2019100001", "10", "3"},
               {"2019100001", "49", "3"},
               {"2019100001", "50", "25"},
               {"2019100001", "-1", "25"},
               {"2019100002", "10", "10"}};
  for (const auto& c : cases) {
    Horse("2019100001", {Ex({{30, c.horse}, {775, c.track}})});
    EXPECT_EQ(f().Factor08KyosobaValue(), c.code) << c.horse << " " << c.track;
  }
}

// Weight (605), body weight (671) and sex (529) form the code. Sex 2 or blank adds 200 to the code
// for sex 1 or 3: 102 becomes 302 and 096 becomes 296. A zero or blank body weight, or a zero
// weight, gives 100 for any sex.
TEST_F(Factors01To10Test, WeightCarriedPerMilleBySex) {
  struct {
    const char* futan;
    const char* body;
    const char* sex;
    const char* code;
  } cases[] = {
      {"550", "480", "1", "102"}, {"550", "480", "3", "102"}, {"550", "480", "2", "302"},
      {"550", "480", " ", "302"}, {"550", "000", "2", "100"},  // no body weight: 100, not 300
      {"550", "   ", "1", "100"}, {"000", "480", "1", "100"}, {"900", "300", "1", "114"},
      {"900", "300", "2", "314"}, {"100", "600", "1", "096"}, {"100", "600", "2", "296"},
      {"560", "500", "1", "100"},  // 56 / 556 = 100.7 per mille: 101, made even 100
  };
  for (const auto& c : cases) {
    Horse("2019100001", {Ex({{605, c.futan}, {671, c.body}, {529, c.sex}})});
    EXPECT_EQ(f().Factor10FutanRatio(), c.code) << c.futan << " " << c.body << " " << c.sex;
  }
}

}  // namespace
}  // namespace volq
