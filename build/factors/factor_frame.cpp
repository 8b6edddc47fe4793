/*
 * Implements the factor frame and the conversions its routines share. The factor-column table is
 * resolved once from the ITEM layout, and a model's category index is built per column. The
 * dam-line list is mapped on load and split into rows only when a row is first asked for. The EX
 * file of the current horse feeds the EX buffer record by record, and prepared record files are
 * read whole, cached and indexed by key prefix. The conversions turn fixed-width field texts into
 * numbers and back, raising a Failure where a routine's conversion fails.
 */
#include "build/factors/factor_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/fs/data_dir.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/number_text.h"
#include "platform/fs/record_file.h"

namespace volq {

// course indexes kCourseKinds directly, so it must be a CourseType value, 0 to 2.
const char* ModelWord(int course) { return kCourseKinds[course].model_word.data(); }

ItemField FactorField(int k) {
  static constexpr std::string_view kNames[kFactorCount + 1] = {
      "",    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10",
      "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21",
      "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30"};
  // Built once, on the first call, from the layout names; entry 0 stays {0, 0} and is refused by
  // the range check below.
  static constexpr auto kFields = [] {
    std::array<ItemField, kFactorCount + 1> f{};
    for (int i = 1; i <= kFactorCount; ++i) {
      const Slice s = layout_detail::Find(kFactorItemTable, 0, kNames[i]);
      f[i] = {s.offset, s.length};
    }
    return f;
  }();
  if (k < 1 || k > kFactorCount) FailIndex("factor column " + std::to_string(k));
  return kFields[k];
}

void IndexCategories(CategoryModel& m) {
  for (int k = 1; k <= kFactorCount; ++k) {
    m.first[k].clear();
    // n caps count[k] at the list's last index (entry 0 is unused), so an overstated count reads
    // only existing entries; emplace keeps the first position of a repeated text, e.g. "A" at 2
    // and 5 indexes 2.
    const int32_t n = std::min<int32_t>(m.count[k], static_cast<int32_t>(m.list[k].size()) - 1);
    for (int32_t j = 1; j <= n; ++j) m.first[k].emplace(m.list[k][static_cast<size_t>(j)], j);
  }
}

int DamLineTable::Load(const std::filesystem::path& path) {
  Clear();
  const int error = FilesAt(path).MapForReading(path, list_);
  // A failed map leaves an empty mapping, so values_ and rows_ come out 0. The row count rounds
  // up: 157 values give (157 + 77) / 78 = 3 rows, the last holding 1.
  if (error != 0) list_ = MappedFile();
  values_ = CountListItems(list_.bytes());
  rows_ = static_cast<int32_t>((values_ + kFemaleLineRowValues - 1) / kFemaleLineRowValues);
  return error;
}

void DamLineTable::ReadRows() {
  const std::string_view list = list_.bytes();
  read_.reserve(static_cast<size_t>(rows_) + 1);
  size_t pos = 0;
  while (pos < list.size()) {
    FemaleLineRow& row = read_.emplace_back();
    for (auto& line : row) {
      for (auto& value : line) {
        // The list may end inside a row; the rest of that row keeps empty views.
        if (pos >= list.size()) return;
        value = NextListItem(list, pos);
      }
    }
  }
}

const FemaleLineRow& DamLineTable::Row(int32_t m) {
  if (m < 1 || m > rows_) FailIndex("dam-line row " + std::to_string(m));
  // A size of 1 means only the unused row 0 is there, so the mapped rows have not been split yet.
  if (read_.size() == 1) ReadRows();
  return read_[static_cast<size_t>(m)];
}

void DamLineTable::Clear() {
  list_ = MappedFile();
  read_.assign(1, FemaleLineRow{});
  values_ = 0;
  rows_ = 0;
}

void DamLineTable::Add(const FemaleLineRow& row) {
  // The mapped rows are read first so the added row lands after them; values_ is then counted as
  // if every row were full, e.g. rows_ 2 gives 234 values and 3 rows.
  if (read_.size() == 1 && rows_ > 0) ReadRows();
  read_.push_back(row);
  values_ = int64_t{kFemaleLineRowValues} * rows_ + kFemaleLineRowValues;
  ++rows_;
}

FactorFrame::FactorFrame(DataDir& dir) : dir_(dir) {}

bool FactorFrame::OpenExFile(std::string_view pedigree) {
  CloseExFile();
  // A horse without its file has no records; reading makes no file.
  RecordCount = 0;
  // RecordCount is zeroed first so that a Failure from the constructor leaves it 0, not the
  // previous horse's count.
  ex_file_.emplace(dir_.EntityPath(kUmaExFolder, pedigree, kUmaExSuffix), kUmaExLength,
                   IfMissing::NoRecords);
  RecordCount = ex_file_->Count();
  return !ex_file_->missing();
}

void FactorFrame::CloseExFile() { ex_file_.reset(); }

void FactorFrame::ReadEx(int32_t k) {
  if (!ex_file_) FailIndex("no extended-record file open");
  const int32_t n = ex_file_->Count();
  if (k < 1 || k > n)
    FailIndex("extended record " + std::to_string(k) + " of " + std::to_string(n));
  ExRecord.assign(ex_file_->View(k));
}

int32_t FactorFrame::PreviousValidRun() {
  // r must be at least 2: record 0 fails in ReadEx.
  ReadEx(r - 1);
  if (Ex("abnormality") == "0") return r - 1;
  return r == 2 ? 1 : r - 2;
}

void FactorFrame::StoreItem(ItemField f, std::string_view value) {
  // Cut first, then padded: at width 4, "12345" stores "1234" and "7" stores "7   ".
  std::string v(value.substr(0, static_cast<size_t>(f.width)));
  v.resize(static_cast<size_t>(f.width), ' ');
  ItemRecord.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.width), v);
}

FactorFrame::LookupFile& FactorFrame::Load(std::string_view file, int record_length) {
  std::string name(file);
  auto it = lookups_.find(name);
  // References into an unordered_map survive later inserts, so a reference returned earlier stays
  // usable until ClearLookups.
  if (it != lookups_.end()) return it->second;
  LookupFile lf;
  // A missing file has no records; reading makes no file.
  const RecordImage f(dir_.Path(name), record_length, IfMissing::NoRecords);
  const int32_t n = f.Count();
  lf.records.reserve(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k) lf.records.emplace_back(f.View(k));
  return lookups_.emplace(std::move(name), std::move(lf)).first->second;
}

const std::string* FactorFrame::LookupRecord(std::string_view file, int record_length,
                                             std::string_view key) {
  LookupFile& lf = Load(file, record_length);
  int key_length = static_cast<int>(key.size());
  // The index is rebuilt whenever the key length differs from the previous call's, so alternating
  // lengths re-index every time; emplace keeps the earliest record of a repeated prefix.
  if (lf.key_length != key_length) {
    // Index the first record of every key once; later records of a key are
    // never found by a scan that stops at the first match.
    lf.first.clear();
    lf.key_length = key_length;
    for (size_t i = 0; i < lf.records.size(); ++i) {
      lf.first.emplace(lf.records[i].substr(0, static_cast<size_t>(key_length)), i);
    }
  }
  auto hit = lf.first.find(std::string(key));
  return hit == lf.first.end() ? nullptr : &lf.records[hit->second];
}

const std::vector<std::string>& FactorFrame::RecordsOf(std::string_view file, int record_length) {
  return Load(file, record_length).records;
}

void FactorFrame::ClearLookups() { lookups_.clear(); }

// --- Conversions -------------------------------------------------------------

double Value(std::string_view t) {
  std::string digits;
  size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && IsBlank(t[i])) ++i;
  };
  skip();
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) digits += t[i++];
  bool point = false;
  size_t count = 0;  // digits taken
  int64_t whole = 0;
  // Blanks are skipped between digits too; a second point or any other character ends the number,
  // and only the first 15 digits build `whole`.
  for (;; ++i) {
    skip();
    if (i >= t.size()) break;
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (++count <= 15) whole = whole * 10 + (c - '0');
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
  }
  if (count == 0) return 0.0;
  // A whole number of up to 15 digits is exact in a double: the value strtod
  // gives, without its cost on every field of every record.
  if (!point && count <= 15) {
    const double v = static_cast<double>(whole);
    return digits[0] == '-' ? -v : v;
  }
  return std::strtod(digits.c_str(), nullptr);
}

int32_t Integer(std::string_view t) {
  NumberText n;
  if (!ScanNumber(t, n)) FailConversion("not a whole number", t);
  // A fraction rounds half to even under the default rounding mode.
  return Whole<int32_t>(std::nearbyint(ValueOf(n)));
}

std::string Decimal(int64_t n) { return std::to_string(n); }

std::string LastChars(std::string_view t, size_t n) {
  return std::string(t.size() > n ? t.substr(t.size() - n) : t);
}

// A count of -1 gives 9999 → "9999"; 12345 gives 22345 → "2345" → 2345.
int32_t DaysCut(int64_t days) { return Integer(LastChars(Decimal(days + 10000), 4)); }

int64_t RateClass(std::string_view rate) { return Floor(Value(rate) / 4000); }

int64_t RatePercent(std::string_view rate) { return Floor(Value(rate) / 1000); }

int32_t LogClass(double x) {
  if (!(x > 0)) FailConversion("logarithm of " + std::to_string(x));
  // x = 50 gives 10 × 1.69897 = 16.99, so class 16; x below 1 gives a negative class.
  return Floor<int32_t>(10.0 * std::log(x) / std::log(10.0));
}

std::string SpeedField7(float v) {
  // v = 0.5 gives 50000 + 10000000 = 10050000, whose last seven characters are "0050000".
  double scaled = std::floor(static_cast<double>(v) * 100000.0) + 10000000.0;
  char buf[400];
  char* end = nullptr;
  // A whole number: its digits as they are, below 2^53 (every speed) by
  // integer conversion, which costs a fraction of the general formatter's.
  if (std::abs(scaled) < 9007199254740992.0) {
    end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(scaled)).ptr;
  } else {
    end = buf + std::snprintf(buf, sizeof buf, "%.0f", scaled);
  }
  const std::string_view s(buf, static_cast<size_t>(end - buf));
  return std::string(s.size() > 7 ? s.substr(s.size() - 7) : s);
}

// Negative codes, and codes of 25 and above, fall through to steeplechase.
int ModelCourseType(int32_t t) {
  if (t >= 0 && t <= 22) return kTurf;
  if (t == 23 || t == 24) return kDirt;
  return kSteeple;
}

bool CentralRacecourse(std::string_view code) {
  // Exactly two characters are required, so "1" or " 1" is not central; "00" fails the '1'..'9'
  // test.
  return code == "10" || (code.size() == 2 && code[0] == '0' && code[1] >= '1' && code[1] <= '9');
}

}  // namespace volq
