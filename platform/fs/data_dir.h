#pragma once
// The data directory: every file of both programs is named relative to it,
// with the folder and file names the steps use, and reached through its
// seam (files()): the file system it works on, seen through the names of
// its folders by case (NameCaseFiles), which see every file created,
// renamed and deleted, so that a name looked up again is found in any case.
// Reports name a file from the open data directory that holds it
// (ShownPath).
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"

namespace volq {

struct OpenDataDir;

class DataDir {
 public:
  // A data directory on the file system installed for the process (the
  // production one unless a test installed another), taken at each call.
  explicit DataDir(std::filesystem::path root);
  // A data directory on file system `files`, which outlives it: a test runs
  // steps on a file system of its own without installing it.
  DataDir(std::filesystem::path root, FileSystem& files);
  ~DataDir();
  DataDir(const DataDir& other);
  DataDir& operator=(const DataDir& other);

  const std::filesystem::path& root() const { return root_; }
  // The seam of this data directory: every file operation on it goes here.
  // Data directories of one root on one file system, and their copies,
  // share one (and so one set of names by case) while any is open.
  FileSystem& files() const;

  // Path of a file or folder given as "NAME" or "FOLDER\\NAME" (either slash).
  // An existing entry of another case is found; otherwise the name as given.
  // Each folder on the way is listed once while the data directory is open
  // and the name answered from its names: no look-up on disk for a name the
  // folder holds in the case given or does not hold at all.
  std::filesystem::path Path(std::string_view relative);

  // Path of a per-entity file FOLDER\<id><suffix>. An id that is not a plain
  // file name (empty or blank, a separator, "." or "..", a control byte, a
  // character Windows refuses in names) raises a file Failure.
  std::filesystem::path EntityPath(std::string_view folder, std::string_view id,
                                   std::string_view suffix = ".dat");

  // Whether anything stands at the name (a symlink too); a failed look
  // raises a file Failure.
  bool Exists(std::string_view relative);
  // Deleting a missing file is a failure, as on the original platform; so
  // is deleting a read-only file or a symlink, which stay as they are.
  void Delete(std::string_view relative);
  void DeletePath(const std::filesystem::path& p);

  // True the first time `key` is given while this data directory is open
  // (its copies and the data directories of one root on one file system
  // share the answer): what a program found there, told once a program run
  // however often it takes the lock, not at every press.
  bool FirstTimeSaid(std::string_view key);

  // Creates the data directory and the given folders in it (the catalogue of
  // common/ names the ones the steps write into); tests and tools do this.
  void CreateFolders(std::span<const std::string_view> folders);

 private:
  std::filesystem::path Resolve(const std::filesystem::path& dir, const std::string& name);
  std::filesystem::path root_;
  // The root registered with the production file system, so that every
  // path of it is resolved against one descriptor of the directory; shared
  // by copies.
  std::shared_ptr<DataDirRoot> registered_;
  // Its file system and names by case, shared as files() says.
  std::shared_ptr<OpenDataDir> open_;
};

// The seam of the open data directory that holds path p (the longest root
// wins), or the installed file system for a path under none: for code that
// is given a path of a data directory rather than the data directory.
FileSystem& FilesAt(const std::filesystem::path& p);

// Whether anything stands at path p (a file, a folder, a symlink); a failed
// look raises a file Failure.
bool EntryExists(const std::filesystem::path& p);

// What is wrong with data directory `root` for a program to start in it ("" when
// nothing): it must exist as a folder; it is never created. The message names
// its absolute path, and for a missing one the command that makes it with
// `folders` (MkdirCommand).
std::string DataDirProblem(const std::filesystem::path& root,
                           std::span<const std::string_view> folders);
// What keeps a program from writing in data directory `root` ("" when
// nothing): a hidden file is made there and removed again through the file
// seam, as the journal is written, so that a read-only directory (EACCES,
// EPERM), a read-only mount (EROFS) or a failing disk is found before any
// work begins. One line: the absolute path, the system's reason and what to
// do ("cannot write the data directory /abs/DIR (Permission denied): ...").
std::string DataDirWriteProblem(const std::filesystem::path& root);
// The name of that hidden file, which no step reads and the seam never lists.
inline constexpr const char kWriteCheckName[] = ".volq-write-check";
// "mkdir -p /abs/ROOT/F1 /abs/ROOT/F2 ...": the command that makes `folders`
// of data directory `root` (and the directory itself), to be pasted into a
// shell: absolute paths, each quoted when the shell would take it apart.
std::string MkdirCommand(const std::filesystem::path& root,
                         std::span<const std::string_view> folders);
// A word as a shell takes it whole: quoted when it holds anything but
// letters, digits and . _ - / + , : = @ %.
std::string ShellWord(const std::string& word);
// The line that leads a run's reports: "in data directory /abs/path:".
std::string DataDirHeading(const std::filesystem::path& root);

// True when id can stand as a file name inside a folder.
bool IsPlainName(std::string_view id);
// True when id holds blanks only (a field the record leaves empty): it names
// no entity, so a lookup by it reads an empty history and creates no file.
bool IsBlankId(std::string_view id);

}  // namespace volq
