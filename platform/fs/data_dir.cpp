#include "platform/fs/data_dir.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/fs/file_failure.h"

namespace volq {

namespace fs = std::filesystem;

// A data directory while any DataDir of it lives: its file system and the
// names of its folders by case.
struct OpenDataDir {
  OpenDataDir(fs::path r, FileSystem* b);
  ~OpenDataDir();
  fs::path root;
  std::string key;   // the root without a trailing slash, as paths are matched
  FileSystem* base;  // null: the installed file system at each call
  std::shared_ptr<NameCaseFiles> names;
  std::mutex said_mutex;
  std::set<std::string, std::less<>> said;  // DataDir::FirstTimeSaid
};

namespace {

// The open data directories in the order they were opened: what a path
// given without its data directory (FilesAt, ShownPath) is found by. Each
// entry belongs to the data directories that share it and leaves with the
// last of them. A mutex: the sample generator writes from several threads.
struct OpenDirs {
  std::mutex mutex;
  std::vector<std::weak_ptr<OpenDataDir>> dirs;
  std::vector<OpenDataDir*> raw;  // the same, for a look-up under the mutex
};
OpenDirs& Open() {
  // Never destroyed, so that a data directory that outlives the others can
  // still leave.
  static OpenDirs* open = new OpenDirs;
  return *open;
}

// The open data directory of `root` on `base`, opened now unless one is.
std::shared_ptr<OpenDataDir> Join(const fs::path& root, FileSystem* base) {
  const std::string key = RootKey(root);
  std::lock_guard lock(Open().mutex);
  for (const std::weak_ptr<OpenDataDir>& w : Open().dirs) {
    std::shared_ptr<OpenDataDir> d = w.lock();
    if (d && d->key == key && d->base == base) return d;
  }
  auto d = std::make_shared<OpenDataDir>(root, base);
  Open().dirs.push_back(d);
  Open().raw.push_back(d.get());
  return d;
}

// The open data directory whose root holds path s, the longest root
// winning; null for none. The caller holds Open().mutex.
OpenDataDir* Holding(const std::string& s) {
  OpenDataDir* best = nullptr;
  for (OpenDataDir* d : Open().raw) {
    const std::string& k = d->key;
    if (s.size() < k.size() || s.compare(0, k.size(), k) != 0) continue;
    if (s.size() > k.size() && s[k.size()] != '/' && k.back() != '/') continue;
    if (!best || k.size() > best->key.size()) best = d;
  }
  return best;
}

}  // namespace

OpenDataDir::OpenDataDir(fs::path r, FileSystem* b)
    : root(std::move(r)), key(RootKey(root)), base(b), names(MakeNameCaseFiles(b)) {}

OpenDataDir::~OpenDataDir() {
  std::lock_guard lock(Open().mutex);
  std::vector<OpenDataDir*>& raw = Open().raw;
  const auto at = std::find(raw.begin(), raw.end(), this) - raw.begin();
  raw.erase(raw.begin() + at);
  Open().dirs.erase(Open().dirs.begin() + at);
}

FileSystem& FilesAt(const fs::path& p) {
  std::lock_guard lock(Open().mutex);
  if (OpenDataDir* d = Holding(p.native())) return SeamOf(*d->names);
  return InstalledFiles();
}

bool DataDir::FirstTimeSaid(std::string_view key) {
  std::lock_guard lock(open_->said_mutex);
  return open_->said.emplace(key).second;
}

DataDir::DataDir(fs::path root)
    : root_(std::move(root)),
      registered_(std::make_shared<DataDirRoot>(root_)),
      open_(Join(root_, nullptr)) {}

DataDir::DataDir(fs::path root, FileSystem& files)
    : root_(std::move(root)),
      registered_(std::make_shared<DataDirRoot>(root_)),
      open_(Join(root_, &files)) {}

DataDir::DataDir(const DataDir& other) = default;
DataDir& DataDir::operator=(const DataDir& other) = default;
DataDir::~DataDir() = default;

FileSystem& DataDir::files() const { return SeamOf(*open_->names); }

bool IsPlainName(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  bool all_blank = true;
  for (unsigned char c : id) {
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
      case '/':
      case '\\':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return false;
      default:
        break;
    }
    if (c != ' ') all_blank = false;
  }
  return !all_blank;
}

bool IsBlankId(std::string_view id) {
  return !id.empty() && id.find_first_not_of(' ') == std::string_view::npos;
}

fs::path DataDir::Resolve(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  // The folder's names answer a fresh folder's hundred thousand outputs
  // without a look-up on disk each: a name it does not hold, or holds in
  // the case given, is the name as given either way.
  std::string on_disk;
  if (const int err = NameInAnyCase(*open_->names, dir, name, on_disk)) {
    FailFileOp("cannot list", dir, err);
  }
  if (on_disk.empty() || on_disk == name) return exact;
  // An entry of another case, unless one of the case given was made since
  // (outside the seam) or it went meanwhile.
  if (EntryExists(exact)) return exact;
  fs::path p = dir / on_disk;
  return EntryExists(p) ? p : exact;
}

fs::path DataDir::Path(std::string_view relative) {
  // A root made after the data directory was named (tests, the demo) is
  // registered once it exists.
  if (registered_->error() != 0) registered_ = std::make_shared<DataDirRoot>(root_);
  fs::path cur = root_;
  std::string part;
  // Past a ".." part no case is looked up: the seam refuses such a name.
  bool up = false;
  auto flush = [&] {
    up = up || part == "..";
    if (!part.empty()) cur = up ? cur / part : Resolve(cur, part);
    part.clear();
  };
  for (char c : relative) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return cur;
}

fs::path DataDir::EntityPath(std::string_view folder, std::string_view id,
                             std::string_view suffix) {
  if (!IsPlainName(id)) {
    const std::string quoted = "'" + std::string(id) + "'";
    throw Failure(Failure::Kind::File, "refused file name " + quoted + " in " + std::string(folder),
                  "refused file name in " + std::string(folder), quoted);
  }
  fs::path dir = Path(folder);
  return Resolve(dir, std::string(id) + std::string(suffix));
}

bool EntryExists(const fs::path& p) {
  EntryInfo info;
  if (const int err = FilesAt(p).Stat(p, info)) FailFileOp("cannot look up", p, err);
  return info.kind != EntryKind::Missing;
}

bool DataDir::Exists(std::string_view relative) { return EntryExists(Path(relative)); }

void DataDir::Delete(std::string_view relative) { DeletePath(Path(relative)); }

// Deleting removes files only: an empty folder of the same name stays.
void DataDir::DeletePath(const fs::path& p) {
  if (const int err = files().Delete(p)) FailFileOp("cannot delete", p, err);
}

std::string ShownPath(const fs::path& p) {
  const fs::path file = p.lexically_normal();
  std::lock_guard lock(Open().mutex);
  for (const OpenDataDir* d : Open().raw) {
    const std::string r = file.lexically_relative(d->root.lexically_normal()).generic_string();
    if (r.empty() || r == "." || r.rfind("..", 0) == 0) continue;
    return r;
  }
  return p.string();
}

std::string DataDirHeading(const fs::path& root) {
  std::error_code ec;
  return "in data directory " + fs::absolute(root, ec).lexically_normal().string() + ":";
}

std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("._-/+,:=@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string MkdirCommand(const fs::path& root, std::span<const std::string_view> folders) {
  std::error_code ec;
  const fs::path shown = fs::absolute(root, ec).lexically_normal();
  std::string command = "mkdir -p";
  for (std::string_view f : folders) command += " " + ShellWord((shown / f).string());
  return command;
}

std::string DataDirProblem(const fs::path& root, std::span<const std::string_view> folders) {
  EntryInfo info;
  const int err = FilesAt(root).Stat(root, info);
  if (err == 0 && info.kind == EntryKind::Folder) return "";
  std::error_code ec;
  const std::string shown = fs::absolute(root, ec).lexically_normal().string();
  const std::string why = err != 0 ? std::string(" cannot be looked at: ") + std::strerror(err)
                          : info.kind == EntryKind::Missing ? " does not exist"
                                                            : " is not a folder";
  std::string problem = "data directory " + shown + why +
                        "; give the right one with --data-dir DIR (it is never created)";
  if (err == 0 && info.kind == EntryKind::Missing) {
    problem += ", or make a new one with its folders: " + MkdirCommand(root, folders);
  }
  return problem;
}

std::string DataDirWriteProblem(const fs::path& root) {
  FileSystem& files = FilesAt(root);
  const fs::path probe = root / kWriteCheckName;
  OpenedFile f;
  int err = files.OpenForWriting(probe, WriteMode::Temporary, f);
  if (err == EEXIST) {
    // Left by a program killed while it looked: made anew.
    err = files.Delete(probe);
    if (err == 0) err = files.OpenForWriting(probe, WriteMode::Temporary, f);
  }
  if (err == 0) {
    err = files.Close(f.handle);
    if (const int deleted = files.Delete(probe); deleted && !err) err = deleted;
  }
  if (err == 0) return "";
  std::error_code ec;
  const std::string shown = fs::absolute(root, ec).lexically_normal().string();
  std::string mend;
  switch (err) {
    case EACCES:
    case EPERM:
      mend = "make it writable (chmod u+w " + ShellWord(shown) + ")";
      break;
    case EROFS:
      mend = "mount its file system writable";
      break;
    case ENOSPC:
    case EDQUOT:
      mend = "free space on its disk";
      break;
    default:
      mend = "see to its disk";
      break;
  }
  return "cannot write the data directory " + shown + " (" + SeamErrorText(err) +
         "): the download and the steps write their files and the journal there, so nothing "
         "was done; " +
         mend + " or choose another with --data-dir";
}

void DataDir::CreateFolders(std::span<const std::string_view> folders) {
  fs::create_directories(root_);
  for (std::string_view f : folders) fs::create_directories(root_ / f);
}

}  // namespace volq
