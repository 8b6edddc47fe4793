#include "build/extended/uma_ex_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/records.h"

namespace volq {

namespace {

// A run of bytes copied unchanged from a source record into the EX record.
struct Copy {
  Slice ex;
  Slice src;
};

// The race-entry fields, in EX order.
const std::vector<Copy>& FromEntry() {
  static const std::vector<Copy> runs = [] {
    return std::vector<Copy>{
        // header, race id, bracket, horse number, pedigree number
        {LayoutSpan(kUmaExTable, "record_type", "pedigree_number"),
         LayoutSpan(kRaceEntryTable, "header.record_type", "pedigree_number")},
        {UmaEx("horse_name"), RaceEntryField("horse_name")},
        {LayoutSpan(kUmaExTable, "horse_symbol", "coat"),
         LayoutSpan(kRaceEntryTable, "horse_symbol", "coat")},
        {UmaEx("affiliation"), RaceEntryField("affiliation")},
        {UmaEx("trainer_code"), RaceEntryField("trainer_code")},
        {UmaEx("owner_code"), RaceEntryField("owner_code")},
        {UmaEx("colours"), RaceEntryField("colours")},
        // weights carried, blinkers, reserved, jockey code
        {LayoutSpan(kUmaExTable, "weight", "jockey_code"),
         LayoutSpan(kRaceEntryTable, "weight", "jockey_code")},
        // jockey before change ... horse's last 3 furlongs
        {LayoutSpan(kUmaExTable, "jockey_code_before", "last3f"),
         LayoutSpan(kRaceEntryTable, "jockey_code_before", "last3f")},
        {UmaEx("time_difference"), RaceEntryField("time_difference")},
        {UmaEx("crlf"), RaceEntryField("crlf")},
    };
  }();
  return runs;
}

// The race fields.
const std::vector<Copy>& FromRace() {
  static const std::vector<Copy> runs = [] {
    return std::vector<Copy>{
        {UmaEx("weekday"), RaceField("weekday")},
        // grade codes, race condition group
        {LayoutSpan(kUmaExTable, "grade", "condition"),
         LayoutSpan(kRaceTable, "grade", "condition[4]")},
        // distance ... corner passing blocks
        {LayoutSpan(kUmaExTable, "distance", "corner"),
         LayoutSpan(kRaceTable, "distance", "corner[3].order")},
    };
  }();
  return runs;
}

// Blank fields: sire and dam birth years and birthplaces, pedigree slots 4 to 7.
constexpr Slice kBlank[] = {
    LayoutSpan(kUmaExTable, "pedigree[0].birth_year", "pedigree[0].birthplace"),
    LayoutSpan(kUmaExTable, "pedigree[1].birth_year", "pedigree[1].birthplace"),
    LayoutSpan(kUmaExTable, "pedigree[3]", "pedigree[6]")};

// PutText on the record's bytes in place: a step writes hundreds of
// thousands of these records, each of some forty fields.
void Put(char* ex, Slice field, std::string_view text) {
  const size_t width = static_cast<size_t>(field.length);
  const size_t n = std::min(text.size(), width);
  if (n > 0) std::memcpy(ex + field.offset, text.data(), n);
  std::memset(ex + field.offset + n, ' ', width - n);
}

void CopyRuns(char* ex, std::string_view src, const std::vector<Copy>& runs) {
  for (const Copy& c : runs) Put(ex, c.ex, c.src.Of(src));
}

}  // namespace

const ExSaleValues& NoSaleValues() {
  // "不明" (unknown) in code page 932.
  static const std::string kUnknown = "\x95\x73\x96\xbe";
  static const ExSaleValues v{"         ", kUnknown, kUnknown,         kUnknown,
                              kUnknown,    " ",      "               "};
  return v;
}

void FillUmaExRecord(char* ex, std::string_view se, std::string_view ra, const ExHorseValues& horse,
                     const ExSaleValues& sale, const ExJockeyValues& jockey) {
  std::memset(ex, 0, kUmaExLength);
  CopyRuns(ex, se, FromEntry());
  CopyRuns(ex, ra, FromRace());
  Put(ex, UmaEx("foal_order"), horse.foal_order);
  Put(ex, UmaEx("sale.code"), sale.code);
  Put(ex, UmaEx("sale.host"), sale.host);
  Put(ex, UmaEx("sale.name"), sale.name);
  Put(ex, UmaEx("sale.start_date"), sale.start_date);
  Put(ex, UmaEx("sale.end_date"), sale.end_date);
  Put(ex, UmaEx("sale.age"), sale.age);
  Put(ex, UmaEx("sale.price"), sale.price);
  // The dates of 8 characters fill their year, month and day parts (4 + 2 + 2).
  Put(ex, UmaEx("birth_date"), horse.birth_date);
  Put(ex, UmaEx("invitation"), horse.invitation);
  Put(ex, UmaEx("breeder_code"), horse.breeder);
  Put(ex, UmaEx("birthplace"), horse.birthplace);
  Put(ex, UmaEx("pedigree[0].breeding_number"), horse.sire);
  Put(ex, UmaEx("pedigree[1].breeding_number"), horse.dam);
  for (const Slice& s : kBlank) Put(ex, s, {});
  Put(ex, UmaEx("jockey_birth_date"), jockey.birth_date);
  Put(ex, UmaEx("jockey_sex"), jockey.sex);
  Put(ex, UmaEx("jockey_invitation"), jockey.invitation);
  Put(ex, UmaEx("qualification"), jockey.qualification);
}

}  // namespace volq
