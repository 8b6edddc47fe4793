/*
 * Keeps a list of runs, each a program, a time, a name, the outputs it writes and the renames it
 * still owes, in a text journal at the root of the data directory, and rewrites that file whole
 * after each change. Load reads and parses the file into runs_. Enter, Leave, Withdraw and Forget
 * change runs_ and then call Store, which writes the text beside the journal, syncs it, renames it
 * over the journal and syncs the root folder. Load is meant to come first, since each store writes
 * runs_ as a whole. FinishRenames checks every rename the journal lists, performs them, syncs
 * their folders, and only then stores a journal without those runs.
 */
#include "platform/fs/run_journal.h"

#include <algorithm>
#include <ctime>

#include "platform/base/failure.h"
#include "platform/fs/data_dir.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/file_system.h"
#include "platform/fs/temporary_name.h"

namespace volq {

namespace {

// ParseJournal refuses text that does not begin with exactly this line, so a text with any other
// first line, such as "volq-journal 2", reads as damaged.
constexpr std::string_view kFirstLine = "volq-journal 1";
// Store writes the new journal text under this name and then renames it over the journal.
constexpr const char kNewJournalName[] = ".volq-journal.new";

// The rest of `line` after `word` and one blank, when it begins so.
bool After(std::string_view line, std::string_view word, std::string_view& rest) {
  // Needs at least one character after the word, which must be a blank: "run x" gives "x", "run "
  // gives "", and "runner x" fails because the character after "run" is 'n'.
  if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
      line[word.size()] != ' ') {
    return false;
  }
  rest = line.substr(word.size() + 1);
  return true;
}

}  // namespace

// Writes one block per run, each ending with "end", with the lines in the order ParseJournal
// accepts; no runs gives just the first line, which parses back as an empty journal.
std::string JournalText(const std::vector<JournalRun>& runs) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const JournalRun& r : runs) {
    text += "run " + r.program + "\nat " + r.at + "\nname " + r.name + "\n";
    for (const std::string& w : r.writes) text += "write " + w + "\n";
    for (const auto& [from, to] : r.renames) text += "rename " + from + " " + to + "\n";
    text += "end\n";
  }
  return text;
}

// A small state machine: `first` holds until the header line is read, and `open` holds between a
// "run" line and its "end". Any line without a final newline, an unknown line, or text that ends
// inside a run fails. Empty text fails because the header never came.
bool ParseJournal(std::string_view text, std::vector<JournalRun>& runs) {
  runs.clear();
  bool first = true, open = false;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;  // a line cut short
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    std::string_view rest;
    if (first) {
      if (line != kFirstLine) return false;
      first = false;
    } else if (!open) {
      if (!After(line, "run", rest)) return false;
      // Only the program is known here; the other fields stay empty until their own lines arrive,
      // and a repeated "at" or "name" line overwrites the earlier one.
      runs.push_back({std::string(rest), {}, {}, {}, {}});
      open = true;
    } else if (line == "end") {
      open = false;
    } else if (After(line, "at", rest)) {
      runs.back().at = rest;
    } else if (After(line, "name", rest)) {
      runs.back().name = rest;
    } else if (After(line, "write", rest)) {
      runs.back().writes.emplace_back(rest);
    } else if (After(line, "rename", rest)) {
      // Splits at the first blank, so the source name cannot hold a blank, while the target keeps
      // everything after it.
      const size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) return false;
      runs.back().renames.emplace_back(rest.substr(0, blank), rest.substr(blank + 1));
    } else {
      return false;
    }
  }
  return !first && !open;
}

std::string JournalPathOf(const std::filesystem::path& root, const std::filesystem::path& p) {
  return p.lexically_relative(root).generic_string();
}

RunJournal::RunJournal(std::filesystem::path root) : root_(std::move(root)) {}

// Always 19 characters, year-month-day then hours:minutes:seconds, in local time.
std::string RunJournal::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

namespace {

// The report of a journal that cannot be read: what stands there, and how to
// mend it. Nothing was done yet: the run that read it does not go on.
[[noreturn]] void FailUnreadJournal(const std::filesystem::path& p, int err) {
  const std::string head = "the journal " + ShownPath(p);
  const std::string full = std::filesystem::absolute(p).generic_string();
  switch (err) {
    case EISDIR:
      FailFile(head + " is a folder, which no run of these programs makes: nothing was changed; " +
               "remove the folder " + full + " (look into it first) and press again");
    case kRefusedSymlink:
      FailFile(head + " is a symlink, which is never followed: nothing was changed; " +
               "remove the symlink " + full + " (not what it points to) and press again");
    case kNotRegularFile:
      FailFile(head + " is no regular file (a FIFO, a socket or a device), which is never " +
               "read: nothing was changed; remove " + full + " and press again");
    case EACCES:
      FailFile(head + " cannot be read (" + SeamErrorText(err) + "): nothing was changed; " +
               "give yourself read and write permission on it (chmod u+rw " + full +
               ") and press again");
    default:
      FailFile("cannot read the journal " + ShownPath(p) + ": " + SeamErrorText(err) +
               ": nothing was changed; press again once it can be read");
  }
}

}  // namespace

// runs_ is emptied first, so a failure leaves no runs, and a missing journal simply means no runs.
void RunJournal::Load() {
  const std::filesystem::path p = root_ / kJournalName;
  std::string text;
  runs_.clear();
  const int err = FilesAt(p).ReadWhole(p, text);
  if (err == ENOENT) return;
  if (err != 0) FailUnreadJournal(p, err);
  // ParseJournal may have filled some runs before it found the damage.
  if (!ParseJournal(text, runs_)) {
    runs_.clear();
    FailFile("the journal " + ShownPath(p) +
             " is damaged (written by no run of these programs): what runs were cut short "
             "is not known; delete it, then download again and press every button in order");
  }
}

// The returned copy carries the time stamped here, so the caller can pass that same run to
// Withdraw, which needs an exact match.
JournalRun RunJournal::Enter(JournalRun run) {
  if (run.at.empty()) run.at = Now();
  runs_.push_back(run);
  try {
    Store();
  } catch (...) {
    // A run that may not go on is not left in the journal where the new
    // text got before the failure (a folder that could not be synced).
    runs_.pop_back();
    try {
      Store();
    } catch (...) {
    }
    throw;
  }
  return run;
}

namespace {

bool Equal(const JournalRun& a, const JournalRun& b) {
  return a.program == b.program && a.at == b.at && a.name == b.name && a.writes == b.writes &&
         a.renames == b.renames;
}

}  // namespace

// Drops each run of the same program whose name is the finished run's name or `former_name`, and
// whose every write is among the finished run's writes. For example, a finished run that lacks one
// of a listed run's writes leaves that run in place, while a listed run with no writes goes as
// soon as program and name match. The journal is stored even when nothing was dropped.
void RunJournal::Leave(const JournalRun& done, std::string_view former_name) {
  std::vector<JournalRun> kept;
  for (JournalRun& r : runs_) {
    const bool repaired =
        r.program == done.program &&
        (r.name == done.name || (!former_name.empty() && r.name == former_name)) &&
        std::all_of(r.writes.begin(), r.writes.end(), [&](const std::string& w) {
          return std::find(done.writes.begin(), done.writes.end(), w) != done.writes.end();
        });
    if (!repaired) kept.push_back(std::move(r));
  }
  runs_ = std::move(kept);
  Store();
}

std::vector<JournalRun> RunJournal::Forget(const std::function<bool(const JournalRun&)>& forget) {
  std::vector<JournalRun> forgotten, kept;
  for (const JournalRun& r : runs_) (forget(r) ? forgotten : kept).push_back(r);
  // Nothing forgotten means no store at all.
  if (forgotten.empty()) return forgotten;
  // A failure leaves the journal on disk as it was, and so the one here.
  std::swap(runs_, kept);
  try {
    Store();
  } catch (...) {
    std::swap(runs_, kept);
    throw;
  }
  return forgotten;
}

void RunJournal::Withdraw(const JournalRun& run) {
  // Searches from the end, so only the latest equal run goes; std::next(it).base() is the forward
  // iterator to *it. The journal is stored even when no run matched.
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
    if (!Equal(*it, run)) continue;
    runs_.erase(std::next(it).base());
    break;
  }
  Store();
}

namespace {

// An entry that no replacement takes or makes, as a report names it; ""
// for a file or nothing.
std::string OddEntry(EntryKind kind) {
  switch (kind) {
    case EntryKind::Folder:
      return "a folder";
    case EntryKind::Symlink:
      return "a symlink";
    case EntryKind::Other:
      return "no regular file (a FIFO, a socket or a device)";
    // Missing and File both give "", which callers read as acceptable.
    default:
      return "";
  }
}

// A replacement a run of `rule` lists: a plain name at the root, and beside
// it that name's own temporary file.
bool Listable(const std::string& from, const std::string& to, const ReplacementRule& rule) {
  // For example, "SE20180101.dat.7-1.partial" may become "SE20180101.dat" only if the rule
  // replaces that name; hidden names and names that are not plain are refused.
  return IsPlainName(to) && to.front() != '.' && from.starts_with(to) && IsTemporaryOf(from, to) &&
         rule.replaces(to);
}

}  // namespace

std::vector<JournalRun> RunJournal::FinishRenames(const ReplacementRule& rule) {
  FileSystem& files = FilesAt(root_);
  const std::filesystem::path journal = root_ / kJournalName;
  // Whatever a journal lists is checked before the first rename: a journal
  // that another program or a copy put there must not move any file, in the
  // data directory or beside it.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> to_make;
  std::vector<std::filesystem::path> folders;
  for (const JournalRun& r : runs_) {
    for (const auto& [from, to] : r.renames) {
      const std::string listed =
          "it asks for '" + Printable(from) + "' to be renamed to '" + Printable(to) + "'";
      if (!Listable(from, to, rule)) {
        FailFile("the journal " + ShownPath(journal) + " is damaged: " + listed +
                 ", which no run of these programs does; nothing was renamed; " + rule.what_to_do);
      }
      // The folder is noted even when this rename is later skipped, so the sync below still covers
      // renames made before a cut.
      const std::filesystem::path beside = root_ / from, final_path = root_ / to;
      if (std::find(folders.begin(), folders.end(), final_path.parent_path()) == folders.end()) {
        folders.push_back(final_path.parent_path());
      }
      EntryInfo info;
      if (const int err = files.Stat(beside, info)) FailFileOp("cannot look up", beside, err);
      if (const std::string odd = OddEntry(info.kind); !odd.empty()) {
        FailFile("the journal " + ShownPath(journal) + " is damaged: " + listed + ", but " +
                 Printable(from) + " is " + odd +
                 ", which no run of these programs writes; nothing was renamed; " +
                 rule.what_to_do);
      }
      // Gone: renamed already (or listed twice).
      if (info.kind != EntryKind::File ||
          std::any_of(to_make.begin(), to_make.end(),
                      [&](const auto& m) { return m.first == beside; })) {
        continue;
      }
      EntryInfo former;
      if (const int err = files.Stat(final_path, former)) {
        FailFileOp("cannot look up", final_path, err);
      }
      if (const std::string odd = OddEntry(former.kind); !odd.empty()) {
        FailFile("the journal " + ShownPath(journal) + " asks for " + ShownPath(final_path) +
                 " to be replaced, but it is " + odd +
                 ", which is never replaced: nothing was renamed; remove it and press again");
      }
      to_make.emplace_back(beside, final_path);
    }
  }
  // No rename starts until every listed pair has passed the checks above, so a refused journal
  // moves nothing.
  for (const auto& [beside, final_path] : to_make) {
    if (const int err = files.Replace(beside, final_path)) {
      FailFileOp("cannot replace", final_path, err);
    }
  }
  // The renames are synced before the shortened journal is stored; otherwise a power cut could
  // keep that journal while losing the renames it no longer lists.
  for (const std::filesystem::path& folder : folders) {
    if (const int err = files.SyncFolder(folder)) FailFileOp("cannot sync", folder, err);
  }
  std::vector<JournalRun> finished, kept;
  // Every run that lists renames counts as finished, since all its renames were made or found
  // made; runs without renames stay.
  for (JournalRun& r : runs_) (r.renames.empty() ? kept : finished).push_back(std::move(r));
  runs_ = std::move(kept);
  if (!finished.empty()) Store();
  return finished;
}

void RunJournal::Store() {
  FileSystem& files = FilesAt(root_);
  const std::filesystem::path p = root_ / kJournalName;
  if (runs_.empty()) {
    // An absent journal is already the wanted state.
    const int err = files.Delete(p);
    if (err != 0 && err != ENOENT) FailFileOp("cannot delete the journal", p, err);
  } else {
    const std::filesystem::path beside = root_ / kNewJournalName;
    // The new text goes beside the journal (one that a run cut short there
    // left goes first); failures name the file that failed.
    if (const int err = files.Delete(beside); err != 0 && err != ENOENT) {
      FailFileOp("cannot write the journal", beside, err);
    }
    OpenedFile f;
    int err = files.OpenForWriting(beside, WriteMode::Temporary, f);
    if (err == 0) {
      err = files.Write(f.handle, JournalText(runs_));
      if (err == 0) err = files.Sync(f.handle);
      if (const int closed = files.Close(f.handle); closed && !err) err = closed;
      // The journal is replaced only after the text is written, synced and closed without error,
      // so a reader finds either the former text or the new one.
      if (err == 0 && (err = files.Replace(beside, p)) != 0) {
        files.Delete(beside);
        FailFileOp("cannot replace the journal", p, err);
      }
      // Any earlier failure also removes the file beside before reporting it.
      if (err != 0) files.Delete(beside);
    }
    if (err != 0) FailFileOp("cannot write the journal", beside, err);
  }
  // Runs after both the delete and the rename, so either one reaches the disk before Store
  // returns.
  if (const int err = files.SyncFolder(root_)) FailFileOp("cannot sync", root_, err);
}

}  // namespace volq
