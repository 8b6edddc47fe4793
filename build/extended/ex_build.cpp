#include "build/extended/ex_build.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "build/extended/uma_ex_record.h"
#include "build/step/step_inputs.h"
#include "common/data_dir_catalogue.h"
#include "common/records.h"
#include "common/text_map.h"
#include "platform/fs/record_file.h"

namespace volq {

namespace {

struct HorseRow {
  ExHorseValues values;
  std::string foal_order;
};

// Foal positions of the dams' offspring files, each file read once: for a
// dam, the foal's pedigree number -> its last record number in the file.
class DamFoals {
 public:
  explicit DamFoals(StepContext& ctx) : ctx_(ctx) {}

  // The foal order of `horse`, or nothing when the dam's file cannot be
  // opened (the order is then left empty).
  std::optional<std::string> Order(std::string_view dam, std::string_view horse) {
    auto it = dams_.find(dam);
    if (it == dams_.end()) it = dams_.emplace(std::string(dam), Read(dam)).first;
    if (!it->second) return std::nullopt;
    auto at = it->second->find(horse);
    return FoalOrderText(at == it->second->end() ? 0 : at->second);
  }

 private:
  std::optional<TextMap<int32_t>> Read(std::string_view dam) {
    std::optional<TextMap<int32_t>> foals;
    ctx_.frame.Do("dam offspring file", [&] {
      // A dam without a file (one not listed) has no foal to find; reading
      // makes no file for her.
      const RecordImage file(ctx_.dir.EntityPath(kDamOffspringFolder, dam), kOffspringLength,
                             IfMissing::NoRecords);
      TextMap<int32_t> m;
      static const Slice kFoal = OffspringField("pedigree_number");
      for (int32_t k = 1; k <= file.Count(); ++k) m[std::string(kFoal.Of(file.View(k)))] = k;
      foals = std::move(m);
    });
    return foals;
  }
  StepContext& ctx_;
  TextMap<std::optional<TextMap<int32_t>>> dams_;
};

// The horse table by pedigree number; the last record of a number wins.
TextMap<HorseRow> ReadHorses(StepContext& ctx, const FramedRecords* um) {
  TextMap<HorseRow> horses;
  if (!um) return horses;
  DamFoals foals(ctx);
  constexpr Slice kPedigree = HorseField("pedigree_number"), kBirth = HorseField("birth_date"),
                  kBreeder = HorseField("breeder_code"), kBirthplace = HorseField("birthplace"),
                  kInvitation = HorseField("invitation_region"),
                  kSire = HorseField("ancestor[0].breeding_number"),
                  kDam = HorseField("ancestor[1].breeding_number");
  horses.reserve(static_cast<size_t>(um->Count()));
  for (int32_t i = 1; i <= um->Count(); ++i) {
    const std::string_view r = um->View(i);
    HorseRow row;
    row.values = {kBirth.Of(r), kBreeder.Of(r), kBirthplace.Of(r), kInvitation.Of(r),
                  {},           kSire.Of(r),    kDam.Of(r)};
    row.foal_order = foals.Order(row.values.dam, kPedigree.Of(r)).value_or("");
    horses[std::string(kPedigree.Of(r))] = std::move(row);
  }
  // The views point into the rows' own foal orders only once they are in place.
  for (auto& [key, row] : horses) row.values.foal_order = row.foal_order;
  return horses;
}

// The jockey table by jockey code; the last record of a code wins.
TextMap<ExJockeyValues> ReadJockeys(const FramedRecords* ks) {
  TextMap<ExJockeyValues> jockeys;
  if (!ks) return jockeys;
  constexpr Slice kCode = JockeyField("jockey_code"), kBirth = JockeyField("birth_date"),
                  kInvitation = JockeyField("invitation_region"), kSex = JockeyField("sex"),
                  kQualification = JockeyField("qualification");
  for (int32_t i = 1; i <= ks->Count(); ++i) {
    const std::string_view r = ks->View(i);
    jockeys[std::string(kCode.Of(r))] = {kBirth.Of(r), kInvitation.Of(r), kSex.Of(r),
                                         kQualification.Of(r)};
  }
  return jockeys;
}

// The race table by race id (racecourse, year, month-day and race number:
// 12 characters, at the same place in race and race-entry records); the last
// record of an id wins. The id is packed in two words and the table probed in
// place: every race entry of every horse looks its race up here.
class RaceTable {
 public:
  explicit RaceTable(const FramedRecords* ra) {
    const int32_t n = ra ? ra->Count() : 0;
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(n)) size *= 2;
    slots_.resize(size);
    for (int32_t i = 1; i <= n; ++i) {
      const std::string_view r = ra->View(i);
      const Id id = IdOf(r);
      Slot& s = slots_[Probe(id)];
      s.id = id;
      s.used = true;
      s.record = r;
    }
  }

  // The race of race-entry record `rec`, nullptr when the table lacks it.
  const std::string_view* Find(std::string_view rec) const {
    const Slot& s = slots_[Probe(IdOf(rec))];
    return s.used ? &s.record : nullptr;
  }

 private:
  struct Id {
    uint64_t head = 0;
    uint32_t tail = 0;
    bool operator==(const Id&) const = default;
  };
  struct Slot {
    Id id;
    bool used = false;
    std::string_view record;
  };
  static constexpr Slice kId[] = {RaceField("race.venue"), RaceField("race.year"),
                                  RaceField("race.month_day"), RaceField("race.race_number")};
  static constexpr int kIdLength = 12;
  static_assert(kId[0].length + kId[1].length + kId[2].length + kId[3].length == kIdLength);

  // Records are whole (a trailing partial one comes padded), so each part
  // fills its place.
  static Id IdOf(std::string_view rec) {
    char text[kIdLength] = {};
    size_t at = 0;
    for (const Slice& s : kId) at += s.Of(rec).copy(text + at, s.length);
    Id id;
    std::memcpy(&id.head, text, sizeof id.head);
    std::memcpy(&id.tail, text + sizeof id.head, sizeof id.tail);
    return id;
  }
  // The slot holding `id`, or the empty one where it would go.
  size_t Probe(const Id& id) const {
    uint64_t h = (id.head ^ (uint64_t{id.tail} << 17)) * 0x9E3779B97F4A7C15ull;
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(h ^ (h >> 29)) & mask;
    while (slots_[at].used && !(slots_[at].id == id)) at = (at + 1) & mask;
    return at;
  }
  std::vector<Slot> slots_;
};

// The sale of each horse: its last line in the table.
TextMap<ExSaleValues> LastSales(const MarketSaleTable& sales) {
  TextMap<ExSaleValues> last;
  for (const MarketSaleRow& s : sales) {
    last[s.pedigree] = {s.code, s.host, s.name, s.start_date, s.end_date, s.age, s.price};
  }
  return last;
}

// The pedigree number that keys the horse: that of its first race entry at
// one of the ten central racecourses, else that of its last entry.
std::string_view HorseKey(const RecordImage& se) {
  static const Slice kVenue = RaceEntryField("race.venue"),
                     kPedigree = RaceEntryField("pedigree_number");
  const int32_t n = se.Count();
  for (int32_t j = 1; j <= n; ++j) {
    const std::string_view venue = kVenue.Of(se.View(j));
    if (venue >= "01" && venue <= "10") return kPedigree.Of(se.View(j));
  }
  return kPedigree.Of(se.View(n));
}

}  // namespace

std::string FoalOrderText(int32_t position) {
  const std::string t = std::to_string(static_cast<int64_t>(position) + 100);
  return t.substr(t.size() - 2);
}

std::string ExtendedRecordBuild(StepContext& ctx, const MarketSaleTable& sales) {
  StepFrame& frame = ctx.frame;
  DataDir& dir = ctx.dir;
  BeginStep(ctx, BuildStep::ExBuild);
  const std::vector<std::string> list = ReadKeyList(ctx, kHorseList);

  const auto um = OpenNewRecords(ctx, kUmNewFile, kHorseLength, "UM");
  const TextMap<HorseRow> horses = ReadHorses(ctx, um.get());
  const auto ks = OpenNewRecords(ctx, kKsNewFile, kJockeyLength, "KS");
  const TextMap<ExJockeyValues> jockeys = ReadJockeys(ks.get());
  const auto ra = OpenNewRecords(ctx, kRaNewFile, kRaceLength, "RA");
  const RaceTable races(ra.get());
  const TextMap<ExSaleValues> last_sale = LastSales(sales);

  static const ExHorseValues kNoHorse{};
  static const ExJockeyValues kNoJockey{};
  std::string bytes;
  const auto count = static_cast<int64_t>(list.size());
  for (int64_t h = 0; h < count; ++h) {
    const std::string& id = list[h];
    frame.Yield(h + 1, count);
    std::filesystem::path ex_path, se_path;
    if (!frame.Do("EX file name", [&] {
          ex_path = dir.EntityPath(kUmaExFolder, id, kUmaExSuffix);
          se_path = dir.EntityPath(kHorseEntryFolder, id);
        })) {
      continue;
    }
    bytes.clear();
    // A missing race-entry file is reported and read as a horse without
    // entries; it is not created.
    const std::unique_ptr<RecordImage> se =
        OpenEntityRecords(ctx, se_path, kRaceEntryLength, "read race entries");
    const bool read = se && frame.Do("read race entries", [&] {
      const int32_t n = se->Count();
      if (n == 0) return;
      const std::string_view key = HorseKey(*se);
      const auto horse = horses.find(key);
      const ExHorseValues& hv = horse == horses.end() ? kNoHorse : horse->second.values;
      const auto sale = last_sale.find(key);
      const ExSaleValues& sv = sale == last_sale.end() ? NoSaleValues() : sale->second;
      bytes.reserve(static_cast<size_t>(n) * kUmaExLength);
      for (int32_t j = 1; j <= n; ++j) {
        const std::string_view rec = se->View(j);
        const std::string_view* race = races.Find(rec);
        std::string_view rv;
        const ExJockeyValues* jv = &kNoJockey;
        if (race) {
          rv = *race;
          static const Slice kJockey = RaceEntryField("jockey_code");
          const auto jockey = jockeys.find(kJockey.Of(rec));
          if (jockey != jockeys.end()) jv = &jockey->second;
        }
        const size_t at = bytes.size();
        bytes.resize(at + kUmaExLength);
        FillUmaExRecord(bytes.data() + at, rec, rv, hv, sv, *jv);
      }
    });
    if (!read) bytes.clear();  // the file stays empty, as for a horse without entries
    frame.Do("write", [&] { WriteWholeFile(ex_path, bytes, Rewrite::FromFirstChange); });
  }
  return "終わり";
}

}  // namespace volq
