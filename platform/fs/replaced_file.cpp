#include "platform/fs/replaced_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/fs/data_dir.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/file_system.h"
#include "platform/fs/temporary_name.h"

namespace volq {

namespace {

// Beside its final name, in the one form of a temporary (temporary_name.h).
std::filesystem::path TemporaryPathOf(const std::filesystem::path& final_path) {
  static std::atomic<unsigned> serial{0};
  return final_path.parent_path() /
         TemporaryNameOf(final_path.filename().string(), ::getpid(), serial++);
}

}  // namespace

void RemoveLeftTemporaries(const std::filesystem::path& folder,
                           const std::vector<std::string>& names) {
  FileSystem& files = FilesAt(folder);
  std::vector<std::string> listed;
  if (const int err = files.List(folder, listed)) FailFileOp("cannot list", folder, err);
  for (const std::string& file : listed) {
    if (!IsTemporaryName(file)) continue;  // the data files, nearly all of them
    for (const std::string& name : names) {
      if (!IsTemporaryOf(file, name)) continue;
      const std::filesystem::path p = folder / file;
      if (const int err = files.Delete(p)) FailFileOp("cannot delete", p, err);
      break;
    }
  }
}

ReplacedFile::ReplacedFile(std::filesystem::path final_path)
    : final_(std::move(final_path)), temp_(TemporaryPathOf(final_)), files_(&FilesAt(final_)) {
  FileSystem& files = *files_;
  EntryInfo former;
  if (const int err = files.Stat(final_, former)) FailFileOp("cannot write", final_, err);
  switch (former.kind) {
    case EntryKind::Missing:
      break;
    case EntryKind::File:
      // A read-only output stays as it is, as on the system the data
      // directory comes from; any other keeps its permission bits.
      if (!(former.mode & 0200)) FailFileOp("cannot write", final_, EACCES);
      former_mode_ = former.mode;
      break;
    case EntryKind::Symlink:
      FailFileOp("cannot write", final_, kRefusedSymlink);
    case EntryKind::Folder:
      FailFileOp("cannot write", final_, EISDIR);
    case EntryKind::Other:
      FailFileOp("cannot write", final_, kNotRegularFile);
  }
  OpenedFile f;
  if (const int err = files.OpenForWriting(temp_, WriteMode::Temporary, f)) {
    FailFileOp("cannot write", final_, err);
  }
  handle_ = f.handle;
  pending_ = true;
}

ReplacedFile::~ReplacedFile() { Abandon(); }

void ReplacedFile::Abandon() {
  if (!pending_) return;
  pending_ = false;
  if (handle_ >= 0) files_->Close(handle_);
  handle_ = -1;
  // A temporary file that cannot be deleted now is removed by the next step
  // that writes this output (RemoveLeftTemporaries).
  files_->Delete(temp_);
}

void ReplacedFile::Write(std::string_view bytes) {
  if (handle_ < 0) FailFile("write to closed", final_, 0);
  // After a failed write the new content has a gap: it is never committed.
  if (failed_ == 0) failed_ = files_->Write(handle_, bytes);
  if (failed_ != 0) FailFileOp("cannot write", final_, failed_);
}

void ReplacedFile::Finish(bool durable) {
  if (!pending_) FailFile("write to closed", final_, 0);
  if (handle_ < 0) return;
  if (failed_ != 0) {
    Abandon();
    FailFileOp("cannot write", final_, failed_);
  }
  FileSystem& files = *files_;
  int err = former_mode_ != 0 ? files.SetMode(handle_, former_mode_) : 0;
  if (durable && !err) err = files.Sync(handle_);
  // Closing reports what the file system could not store after all (a full
  // disk on a network or quota file system); only then is the file complete.
  const int handle = handle_;
  handle_ = -1;
  if (const int closed = files.Close(handle); closed && !err) err = closed;
  if (err) {
    Abandon();
    FailFileOp("cannot write", final_, err);
  }
}

void ReplacedFile::Commit() {
  Finish();
  pending_ = false;
  if (const int err = files_->Replace(temp_, final_)) {
    files_->Delete(temp_);
    FailFileOp("cannot replace", final_, err);
  }
}

void ReplacedFile::PutInPlace() {
  if (!pending_ || handle_ >= 0) FailFile("put in place before finished", final_, 0);
  pending_ = false;
  if (const int err = files_->Replace(temp_, final_)) FailFileOp("cannot replace", final_, err);
}

void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  ReplacedFile f(path);
  f.Write(bytes);
  f.Commit();
}

}  // namespace volq
