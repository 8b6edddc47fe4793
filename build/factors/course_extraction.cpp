#include <algorithm>
#include <cerrno>
#include <memory>

#include "build/factors/form_categorysetup2024zz.h"
#include "build/step/step_inputs.h"
#include "common/data_dir_catalogue.h"
#include "common/interrupted_runs.h"
#include "platform/fs/data_dir.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/file_system.h"
#include "platform/fs/record_file.h"
#include "platform/fs/text_list.h"
#include "platform/text/cp932.h"

namespace volq {

// The course horse lists: every horse of the window's horse list that ran at
// least once on a course of the chosen type at one of the ten central
// racecourses in or after the start month typed into the status line.

namespace {

// A horse's extended-record file read from its first record only as far as
// the extraction looks: a horse that ran on the course type is listed at its
// first such race, mostly among its first records, and the rest of its file
// is not read. Records as a RecordImage gives them: the count rounded, a
// trailing partial record padded with blanks; a file cut while it is read
// ends where the reading ended.
class ExRecords {
 public:
  ExRecords() = default;
  ExRecords(const ExRecords&) = delete;
  ExRecords& operator=(const ExRecords&) = delete;
  // A file left open by a failure is closed quietly: the failure is told.
  ~ExRecords() {
    if (handle_ >= 0) files_->Close(handle_);
  }

  // Opens the file and reads its first records: false when the file is not
  // there; one that cannot be opened or read raises its file Failure.
  bool Open(const std::filesystem::path& path) {
    path_ = path;
    files_ = &FilesAt(path);
    OpenedFile file;
    const int err = files_->OpenForReading(path, file);
    if (err == ENOENT) return false;
    if (err != 0) FailRead(path, err);
    handle_ = file.handle;
    size_ = file.size;
    count_ = RecordCountOf(size_, kUmaExLength);
    ReadTo(kFirstRead);
    return true;
  }
  int32_t Count() const { return count_; }
  // Closes the file (whatever was read stands); a failure raises its file
  // Failure, since what was read may not be what the file holds.
  void Close() {
    if (handle_ < 0) return;
    const int handle = handle_;
    handle_ = -1;
    if (const int err = files_->Close(handle)) FailFileOp("cannot read", path_, err);
  }
  // Record k of 1..Count(), the rest of the file read when k lies past the
  // first records; a failed read raises its file Failure.
  std::string_view View(int32_t k) {
    const std::uint64_t end =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(k) * kUmaExLength, size_);
    if (end > bytes_.size()) ReadTo(size_);
    const size_t at = static_cast<size_t>(k - 1) * kUmaExLength;
    if (at + kUmaExLength <= bytes_.size())
      return std::string_view(bytes_).substr(at, kUmaExLength);
    last_.assign(bytes_, std::min(at, bytes_.size())).resize(kUmaExLength, ' ');
    return last_;
  }

 private:
  static constexpr size_t kFirstRead = 4 * kUmaExLength;

  // Reads on to byte `want` (at most the file's size).
  void ReadTo(std::uint64_t want) {
    const size_t from = bytes_.size();
    bytes_.resize(static_cast<size_t>(std::min(want, size_)));
    size_t got = from;
    while (got < bytes_.size()) {
      size_t n = 0;
      if (const int err = files_->Read(handle_, bytes_.data() + got, bytes_.size() - got, n)) {
        FailRead(path_, err);
      }
      if (n == 0) break;
      got += n;
    }
    if (got < bytes_.size()) {
      bytes_.resize(got);
      size_ = got;
      count_ = RecordCountOf(size_, kUmaExLength);
    }
  }

  std::filesystem::path path_;
  FileSystem* files_ = nullptr;  // that of the data directory holding the file
  int handle_ = -1;
  std::uint64_t size_ = 0;
  int32_t count_ = 0;
  std::string bytes_;
  std::string last_;
};

}  // namespace

void FormCATEGORYSETUP2024ZZ::Command1_Click() {
  RunStep("Command1", [this](StepFrame& frame) -> std::string {
    if (Option1.Value) {
      CourseChoice = 1;
    } else if (Option2.Value) {
      CourseChoice = 2;
    } else if (Option3.Value) {
      CourseChoice = 3;
    }
    if (CourseChoice == 0) {
      frame.Skipped("course", "no course type chosen; no list written");
      return "終わり";
    }
    const CourseKind& course = kCourseKinds[CourseChoice - 1];
    // The month as typed names the list; as a number it bounds the races.
    const std::string month = Text1.Text;
    int32_t start = 0;
    try {
      start = Integer(month);
    } catch (const Failure&) {
      // Text1 is the status line too: after any step it holds that step's
      // end text, and the month has to be typed again.
      frame.Skipped("start month",
                    "'" + ToUtf8(month) + "' is not a month: type Text1 201801, then press 抽出");
      return "";
    }

    const std::string list_name = CourseHorseList(course.word, month);
    DataDir& dir = Factors.dir();
    StepContext ctx{dir, frame, Factors.RecordCount};
    // The horse list was read when the window opened; the EX files are
    // consulted one by one.
    StopOnUnreadTables(true);
    BeginStep(ctx, {{},
                    {},
                    {list_name},
                    {kHorseList, kFolderOutput<kUmaExFolder>},
                    ExtractionRunFor(course, ToUtf8(month))});
    const std::filesystem::path list_path = dir.Path(list_name);
    std::unique_ptr<TextListWriter> list;
    if (!frame.Do("open", [&] { list = std::make_unique<TextListWriter>(list_path); })) return "";

    int64_t listed = 0;
    int64_t with_records = 0;
    for (int32_t i = 1; i <= Factors.HorseListCount; ++i) {
      const std::string& horse = Factors.HorseList[static_cast<size_t>(i)];
      std::filesystem::path path;
      if (!frame.Do("entity file name",
                    [&] { path = dir.EntityPath(kUmaExFolder, horse, kUmaExSuffix); })) {
        continue;
      }
      // A horse without an extended-record file has no runs, and reading
      // makes no empty file for it.
      ExRecords ex;
      bool found = false;
      if (!frame.Do("open", [&] { found = ex.Open(path); })) continue;
      if (!found) {
        ReportIfMissingEntityFile(ctx, path);
        continue;
      }
      if (ex.Count() > 0) ++with_records;
      for (int32_t k = 1; k <= ex.Count(); ++k) {
        std::string_view rec;
        if (!frame.Do("open", [&] { rec = ex.View(k); })) break;
        const std::string_view track = UmaEx("track_code").Of(rec);
        if (track == "  " || !CentralRacecourse(UmaEx("race.venue").Of(rec))) continue;
        // A record whose track code, race year or month is no number is
        // passed over.
        bool hit = false;
        frame.Do("race record", [&] {
          const int32_t t = Integer(track);
          if (t < course.lowest_track || t > course.highest_track) return;
          std::string year_month(UmaEx("race.year").Of(rec));
          year_month += LayoutField(kUmaExTable, "race.month_day", 0, 2).Of(rec);
          hit = Integer(year_month) >= start;
        });
        if (hit) {
          if (frame.Do("write", [&] { list->String(horse).EndLine(); })) ++listed;
          break;
        }
      }
      frame.Do("close", [&] { ex.Close(); });
    }
    frame.Do("close", [&] { list->Close(); });
    if (listed == 0 && Factors.HorseListCount > 0) {
      frame.Note(list_name + " is written empty: none of the " +
                 std::to_string(Factors.HorseListCount) + " horses of " + std::string(kHorseList) +
                 (with_records == 0 ? " has extended records in " + std::string(kUmaExFolder) + "/"
                                    : " ran on a course of " + std::string(course.option_caption) +
                                          " at a central racecourse in or after " + ToUtf8(month)));
    }
    // The end text names nothing: the outcome line says what was listed.
    TellOutcome(Cp932(std::to_string(listed) + (listed == 1 ? " horse" : " horses") +
                      " listed in " + list_name + " (of " + std::to_string(Factors.HorseListCount) +
                      " in " + std::string(kHorseList) + ")"));
    return "終わり";
  });
}

}  // namespace volq
