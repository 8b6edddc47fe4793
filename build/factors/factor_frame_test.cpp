/*
 * Tests the text-to-number conversions, the race-day arithmetic and a FactorFrame's access to
 * files in a data directory. The conversion tests pin down which input a parser tolerates, which
 * makes it fail with Failure, and how its results round. The frame tests write EX files and record
 * files first, then open them and move the frame's current record `r` through them. Lookups and
 * reads are checked as leaving no file behind when their file is missing.
 */
#include "build/factors/factor_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "build/factors/factor_test_support.h"
#include "platform/fs/file_failure.h"

namespace volq {
namespace {

TEST(FactorConversions, ValueIntegerDecimalLogAndSpeedText) {
  struct {
    const char* text;
    double value;
  } values[] = {{"0012", 12}, {" 3.5", 3.5}, {"1 2", 12},  {"-5", -5},
                {"   ", 0},   {"ab", 0},     {"12ab", 12}, {"", 0}};
  // Value reads leniently: spaces between digits are ignored, reading stops at the first
  // non-digit, and blank or non-numeric text gives 0 instead of failing.
  for (const auto& c : values) EXPECT_DOUBLE_EQ(Value(c.text), c.value) << c.text;
  // Whole numbers short and long, and their sign, as strtod reads the digits.
  for (auto [text, digits] : {std::pair{"-0", "-0"},
                              {"+  7", "+7"},
                              {"999999999999999", "999999999999999"},
                              {"1234567890123456", "1234567890123456"},
                              {"-00 12.5x", "-0012.5"}}) {
    // Each input should read as strtod reads its digits once spaces and trailing junk are gone,
    // sign included: "-0" must keep its negative sign bit.
    EXPECT_EQ(Value(text), std::strtod(digits, nullptr)) << text;
    EXPECT_EQ(std::signbit(Value(text)), std::signbit(std::strtod(digits, nullptr))) << text;
  }

  EXPECT_EQ(Integer("0023"), 23);
  EXPECT_EQ(Integer(" 7 "), 7);
  EXPECT_EQ(Integer("-04"), -4);
  EXPECT_EQ(Integer("2.5"), 2);
  // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(Integer("3.5"), 4);
  EXPECT_EQ(Integer("\t12\r\n"), 12);
  for (const char* bad : {"", "  ", "1A", "A", "+", "1 2"}) {
    // Integer is strict where Value is lenient: text with no digits, a lone sign, letters or an
    // inner space all fail.
    EXPECT_THROW(Integer(bad), Failure) << bad;
  }
  EXPECT_EQ(Decimal(7), "7");
  EXPECT_EQ(Decimal(-4), "-4");
  EXPECT_EQ(LogClass(5), 6);
  EXPECT_EQ(LogClass(3.5), 5);
  EXPECT_EQ(LogClass(0.5), -4);
  // A zero argument has no class and fails.
  EXPECT_THROW(LogClass(0), Failure);

  // The speed field is always seven digits wide and zero-padded, so 0 becomes seven zeros.
  EXPECT_EQ(SpeedField7(60.12345f), "6012345");
  EXPECT_EQ(SpeedField7(0), "0000000");
  EXPECT_EQ(SpeedField7(100.5f), "0050000");  // the leading "2" of 20050000 is lost
}

TEST(FactorConversions, WholeNumbersOfAQuotientOrFloorFailAsOverflowOutsideTheirType) {
  EXPECT_EQ(Whole<int64_t>(42.0), 42);
  EXPECT_EQ(Whole<int16_t>(-32768.0), -32768);
  EXPECT_EQ(Whole<int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(Floor(-2.5), -3);
  EXPECT_EQ(Floor<int32_t>(1000.0f / 35.0f), 28);
  const double inf = std::numeric_limits<double>::infinity();
  // Infinities, NaN and anything at or beyond 2^63 in magnitude cannot be floored into int64_t and
  // must fail with the Overflow kind.
  const double beyond[] = {inf, -inf, std::nan(""), 9223372036854775808.0, -1e19, 1e300};
  for (double x : beyond) {
    try {
      Floor(x);
      ADD_FAILURE() << x << " converted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), Failure::Kind::Overflow) << x;
    }
  }
  EXPECT_THROW(Whole<int16_t>(32768.0), Failure);
  EXPECT_THROW(Whole<int32_t>(-2147483649.0), Failure);
  EXPECT_FLOAT_EQ(Quotient(1000.0f, 8.0f), 125.0f);
  // Dividing by a negative zero fails just as dividing by zero would.
  EXPECT_THROW(Quotient(1000.0f, -0.0f), Failure);
}

TEST(RaceDays, DaysAndWeeksBetweenTwoDays) {
  // The span is cut through its last four digits; weeks round half up.
  const struct {
    const char *year_a, *month_day_a, *year_b, *month_day_b;
    int64_t days;
    int32_t span, weeks;
  } cases[] = {
      {"2017", "1231", "2018", "0101", 1, 1, 0},
      {"2020", "0228", "2020", "0301", 2, 2, 0},
      {"2019", "0228", "2019", "0301", 1, 1, 0},
      {"2018", "0505", "2018", "0405", -30, 9970, 1424},
      {"2018", "0101", "2018", "0102", 1, 1, 0},
      {"2018", "0101", "2018", "0105", 4, 4, 1},
      {"2018", "0101", "2018", "0111", 10, 10, 1},
      {"2018", "0101", "2018", "0112", 11, 11, 2},
      {"2018", "0102", "2018", "0101", -1, 9999, 1428},
      {"1990", "0101", "2018", "0101", 10227, 227, 32},
  };
  // The span is the day count modulo 10000, so -30 days gives 9970, and weeks come from the span:
  // 9970 / 7 = 1424.3 rounds to 1424, and 11 / 7 = 1.57 rounds to 2.
  for (const auto& c : cases) {
    const RaceDay a = RaceDay::OfMonthDay(c.year_a, c.month_day_a);
    const RaceDay b = RaceDay::OfMonthDay(c.year_b, c.month_day_b);
    EXPECT_EQ(DaysBetween(a, b), c.days)
        << c.year_a << c.month_day_a << " " << c.year_b << c.month_day_b;
    EXPECT_EQ(DaySpan(a, b), c.span)
        << c.year_a << c.month_day_a << " " << c.year_b << c.month_day_b;
    EXPECT_EQ(Weeks(a, b), c.weeks)
        << c.year_a << c.month_day_a << " " << c.year_b << c.month_day_b;
  }
  const RaceDay day = RaceDay::OfMonthDay("2019", "0512");
  EXPECT_EQ(day.Text(), "20190512");
  EXPECT_EQ(day.Number(), 20190512);
  // A text that is no date fails where a span is counted, not when it is read.
  for (const RaceDay& bad :
       {RaceDay::OfMonthDay("2019", "0229"), RaceDay::OfMonthDay("    ", "0101"),
        RaceDay::OfMonthDay("0099", "0101"), RaceDay{"2019", "13", "01"}}) {
    // These include 29 February of a non-leap year, a blank year, year 0099 and month 13.
    EXPECT_THROW(DaysBetween(bad, day), Failure) << bad.Text();
    EXPECT_THROW(Weeks(day, bad), Failure) << bad.Text();
  }
  // Number parses all eight characters, so a letter in the month-day fails.
  EXPECT_THROW(RaceDay::OfMonthDay("2019", "0A12").Number(), Failure);
}

// Inherits dir_ and the WriteFile, Exists, WriteRecords and Rec helpers used below.
class FactorFrameTest : public testing::StepTest {};

TEST(FactorConversions, CentralRacecoursesAreCodes01To10) {
  const struct {
    const char* code;
    bool central;
  } cases[] = {{"00", false}, {"01", true},  {"05", true},   {"09", true},
               {"10", true},  {"11", false}, {"30", false},  {"0A", false},
               {" 1", false}, {"1", false},  {"010", false}, {"", false}};
  // Only two-digit codes from 01 to 10 count; a code of another width, or one with a letter, is
  // false.
  for (const auto& c : cases)
    EXPECT_EQ(CentralRacecourse(c.code), c.central) << "'" << c.code << "'";
}

TEST_F(FactorFrameTest, ExFileRecordsPreviousValidRunAndItemFields) {
  FactorFrame f(*dir_);
  auto ex = [](char abnormal, char tag) {
    std::string rec(kUmaExLength, tag);
    // Byte 678 flags the run as abnormal ('1'), and PreviousValidRun skips such runs.
    rec[678] = abnormal;
    rec.replace(kUmaExLength - 2, 2, "\r\n");
    return rec;
  };
  WriteFile("UMAGOTOEXSETUP/2019100001EX.dat", ex('0', 'a') + ex('1', 'b') + ex('0', 'c'));
  EXPECT_TRUE(f.OpenExFile("2019100001"));
  EXPECT_EQ(f.RecordCount, 3);
  f.ReadEx(2);
  EXPECT_EQ(f.Ex(Slice{0, 1}), "b");
  // There are only three records, so record 4 is out of range.
  EXPECT_THROW(f.ReadEx(4), Failure);
  EXPECT_EQ(f.Ex(Slice{0, 1}), "b") << "a failed read leaves the buffer";
  f.r = 2;
  EXPECT_EQ(f.PreviousValidRun(), 1);
  f.r = 3;
  // With r = 3 the step back passes record 2, which is abnormal, and lands on record 1.
  EXPECT_EQ(f.PreviousValidRun(), 1) << "record 2 abnormal: r-2";
  // PreviousValidRun only inspects records; it does not reload the buffer.
  EXPECT_EQ(f.Ex(Slice{0, 1}), "b");

  EXPECT_FALSE(f.OpenExFile("2019100002"));  // missing: no records, and no file made
  EXPECT_EQ(f.RecordCount, 0);
  WriteFile("UMAGOTOEXSETUP/2019100003EX.dat", "");
  EXPECT_TRUE(f.OpenExFile("2019100003"));  // there, without records
  EXPECT_EQ(f.RecordCount, 0);
  EXPECT_FALSE(Exists("UMAGOTOEXSETUP/2019100002EX.dat"));
  // A horse key that would leave the EX folder fails instead of opening a file.
  EXPECT_THROW(f.OpenExFile("../x"), Failure);

  f.StoreItem(FactorField(2), "110510");
  // StoreItem pads a short value with spaces to the field width and cuts a long one, so ItemRecord
  // keeps its fixed length.
  EXPECT_EQ(f.Item(FactorField(2)), "110510     ");
  f.StoreItem(FactorField(4), "055012");
  EXPECT_EQ(f.Item(FactorField(4)), "0550");
  EXPECT_EQ(f.ItemRecord.size(), static_cast<size_t>(kItemLength));
}

TEST_F(FactorFrameTest, LookupTakesTheFirstRecordOfAKeyAndReadsAMissingFileAsEmpty) {
  FactorFrame f(*dir_);
  WriteRecords("KISHUSEISEI.dat",
               {Rec(121, {{0, "01100"}, {29, "000001"}}), Rec(121, {{0, "01100"}, {29, "000002"}}),
                Rec(121, {{0, "00666"}, {29, "000003"}})});
  // The key is matched against records of length 121, and the first matching record wins: two
  // records share key 01100, and record 000001 is returned.
  const std::string* hit = f.LookupRecord("KISHUSEISEI.dat", 121, "01100");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->substr(29, 6), "000001");
  EXPECT_EQ(f.LookupRecord("KISHUSEISEI.dat", 121, "00666")->substr(29, 6), "000003");
  EXPECT_EQ(f.LookupRecord("KISHUSEISEI.dat", 121, "99999"), nullptr);
  // A missing lookup file reads as having no records and is not created.
  EXPECT_EQ(f.LookupRecord("CHOKYOSEISEI.dat", 121, "01100"), nullptr);
  EXPECT_FALSE(Exists("CHOKYOSEISEI.dat"));
}

}  // namespace
}  // namespace volq

namespace volq {
namespace {

class FactorFixtureTest : public testing::FactorTest {};

TEST_F(FactorFixtureTest, HorseOpensTheFileAndPutsTheFrameOnARecord) {
  // The second argument to Horse is the record number; the frame ends on record 2, whose year
  // field at offset 11 holds 2020.
  Horse("2019100001", {Ex({{11, "2019"}}), Ex({{11, "2020"}})}, 2);
  EXPECT_EQ(f().RecordCount, 2);
  EXPECT_EQ(f().r, 2);
  EXPECT_EQ(f().RaceYear(), "2020");
}

}  // namespace
}  // namespace volq
