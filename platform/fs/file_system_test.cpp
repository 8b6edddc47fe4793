/*
 * Tests the file seam against real temporary folders. Each test builds a data directory registered
 * with DataDirRoot and a sibling "outside" folder, drives the seam through DataDir::files(), and
 * checks two things: the errno returned, and the state on disk, read with plain std::filesystem
 * and stream calls that bypass the seam. Tables of named calls run under SCOPED_TRACE, so a
 * failing entry names itself. Later tests cover FaultFileSystem's counting and failing of call k,
 * installing it with ScopedFileSystem, the sync calls, and the data directory lock, including a
 * second, forked process that waits for it.
 */
#include "platform/fs/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/data_dir.h"
#include "platform/fs/data_dir_lock.h"
#include "platform/fs/fault_file_system.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/special_entries_for_tests.h"

namespace volq {
namespace {

namespace fs = std::filesystem;

// Reads past the seam, so a check sees the disk as it is; a file that cannot be opened yields an
// empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes past the seam, creating or cutting the file, to set up what a test then drives through
// the seam.
void Put(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Uses symlink_status so the link itself is looked at, not its target; a dangling link is still
// true.
bool IsSymlink(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

// Counts the entries of /proc/self/fd (Linux only); it is only ever compared with another count
// taken the same way.
size_t OpenHandles() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A data directory `data` registered with the seam, and a folder `outside`
// it that nothing may touch through it.
class SeamTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so base_ is named first. The comma expression in
  // data_'s initializer clears a leftover tree and makes the data folder before root_ opens its
  // descriptor of it. Naming base_ after the test keeps tests from sharing folders.
  SeamTest()
      : base_(fs::temp_directory_path() /
              ("volq_seam_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        data_((fs::remove_all(base_), fs::create_directories(base_ / "data"), base_ / "data")),
        outside_(base_ / "outside"),
        root_(data_),
        dir_(data_) {
    // These folders are made after registration and past the seam; UMAGOTOSETUP is the folder most
    // cases put their files in.
    fs::create_directories(outside_);
    fs::create_directories(data_ / "UMAGOTOSETUP");
  }
  // Removes the whole tree, so the outside folder and any links made by a test go with it.
  ~SeamTest() override { fs::remove_all(base_); }

  FileSystem& files() { return dir_.files(); }
  // The errno of a call that may open a handle; the handle is closed.
  int Opening(const std::function<int(OpenedFile&)>& open) {
    // Closing every handle a successful open returns keeps the tables from leaking descriptors; a
    // failed close fails the test.
    OpenedFile f;
    const int err = open(f);
    if (err == 0) {
      EXPECT_EQ(files().Close(f.handle), 0);
    }
    return err;
  }

  // The order here is the order of construction: root_ and dir_ need data_ to exist already.
  fs::path base_, data_, outside_;
  DataDirRoot root_;
  DataDir dir_;
};

TEST_F(SeamTest, SymlinkInPlaceOfAFileIsRefusedAndNothingOutsideIsTouched) {
  ASSERT_EQ(root_.error(), 0);
  // The link's target holds bytes that no call may change.
  Put(outside_ / "target.dat", "outside bytes");
  // The source of the Replace case; it must still hold its bytes at the end, since that Replace
  // must fail.
  Put(data_ / "UMAGOTOSETUP" / "new.tmp", "replacement");
  const fs::path link = data_ / "UMAGOTOSETUP" / "2010100006.dat";
  struct Call {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  std::string bytes;
  MappedFile map;
  auto open_link = [&](WriteMode mode) {
    return Opening([&](OpenedFile& f) { return files().OpenForWriting(link, mode, f); });
  };
  // Temporary and Fresh demand that nothing stands at the name, and a link, even a dangling one,
  // does, so they report EEXIST rather than ELOOP.
  const std::vector<Call> calls = {
      {"read whole", [&] { return files().ReadWhole(link, bytes); }, ELOOP},
      {"map", [&] { return files().MapForReading(link, map); }, ELOOP},
      {"open for reading",
       [&] { return Opening([&](OpenedFile& f) { return files().OpenForReading(link, f); }); },
       ELOOP},
      {"in place", [&] { return open_link(WriteMode::InPlace); }, ELOOP},
      {"append", [&] { return open_link(WriteMode::Append); }, ELOOP},
      {"read-write", [&] { return open_link(WriteMode::ReadWrite); }, ELOOP},
      // A temporary file is only ever made where nothing stands.
      {"temporary", [&] { return open_link(WriteMode::Temporary); }, EEXIST},
      {"fresh", [&] { return open_link(WriteMode::Fresh); }, EEXIST},
      {"replace", [&] { return files().Replace(data_ / "UMAGOTOSETUP" / "new.tmp", link); }, ELOOP},
      {"delete", [&] { return files().Delete(link); }, ELOOP},
  };
  // Every call runs twice: once against a link to an existing file and once against a dangling
  // one. The link is made anew before each round.
  for (const char* target : {"target.dat", "missing.dat"}) {
    fs::remove(link);
    fs::create_symlink(outside_ / target, link);
    for (const Call& c : calls) {
      SCOPED_TRACE(std::string(c.name) + " through a link to " + target);
      EXPECT_EQ(c.call(), c.expected);
      // After each call the link is still a link, its target keeps its bytes, and nothing was
      // created where the dangling link points.
      EXPECT_TRUE(IsSymlink(link));
      EXPECT_EQ(Slurp(outside_ / "target.dat"), "outside bytes");
      EXPECT_FALSE(fs::exists(outside_ / "missing.dat"));
    }
    // Stat does not follow a link in place of a file, so it reports the link itself in both
    // rounds.
    EntryInfo info;
    EXPECT_EQ(files().Stat(link, info), 0);
    EXPECT_EQ(info.kind, EntryKind::Symlink);
  }
  EXPECT_EQ(Slurp(data_ / "UMAGOTOSETUP" / "new.tmp"), "replacement");
}

// While a data directory is registered, no call reaches a path under none:
// every one is refused, and what stands beside it keeps its bytes, nothing
// is made there, and the data directory's file stays in place.
TEST_F(SeamTest, APathBesideTheDataDirectoryIsRefused) {
  // Without a registered root, paths would be used as they are and none of these refusals would
  // happen.
  ASSERT_EQ(root_.error(), 0);
  Put(outside_ / "a", "mine");
  Put(data_ / "RA20180101.dat", "raw");
  // `a` exists outside, for the calls that read or remove; `made` does not, for the calls that
  // would create it.
  const fs::path a = outside_ / "a", made = outside_ / "made";
  std::string bytes;
  MappedFile map;
  std::vector<std::string> names;
  EntryInfo info;
  auto open = [&](WriteMode mode) {
    return Opening([&](OpenedFile& f) { return files().OpenForWriting(made, mode, f); });
  };
  // Each call takes one end outside the data directory. In the replace cases the other end is a
  // real file of the data directory, which must stay where it is.
  const struct {
    const char* name;
    std::function<int()> call;
  } calls[] = {
      {"read whole", [&] { return files().ReadWhole(a, bytes); }},
      {"map", [&] { return files().MapForReading(a, map); }},
      {"open for reading",
       [&] { return Opening([&](OpenedFile& f) { return files().OpenForReading(a, f); }); }},
      {"temporary", [&] { return open(WriteMode::Temporary); }},
      {"in place", [&] { return open(WriteMode::InPlace); }},
      {"append", [&] { return open(WriteMode::Append); }},
      {"read-write", [&] { return open(WriteMode::ReadWrite); }},
      {"sync folder", [&] { return files().SyncFolder(outside_); }},
      {"sync file system", [&] { return files().SyncFileSystem(outside_); }},
      {"replace from beside", [&] { return files().Replace(a, data_ / "RA20180101.dat"); }},
      {"replace to beside", [&] { return files().Replace(data_ / "RA20180101.dat", made); }},
      {"delete", [&] { return files().Delete(a); }},
      {"list", [&] { return files().List(outside_, names); }},
      {"stat", [&] { return files().Stat(a, info); }},
      // The same text as the root, but another folder.
      {"a folder named as the root begins", [&] { return files().Stat(base_ / "data2", info); }},
  };
  // Every call must give kOutsideDataDir, and after each one the outside file, the absence of
  // `made` and the data file are checked again.
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), kOutsideDataDir);
    EXPECT_EQ(Slurp(a), "mine");
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(Slurp(data_ / "RA20180101.dat"), "raw");
  }
}

// The seam's own refusals are reported by what stands there, the others
// with the operation and the system's reason.
TEST_F(SeamTest, RefusalsAreReportedByName) {
  // The expected reports name the file from the data directory down, not by its full path, for
  // every errno including ENOSPC.
  const fs::path p = data_ / "UMAGOTOSETUP" / "2010100006.dat";
  const struct {
    int err;
    const char* reason;
    const char* report;
  } cases[] = {
      {kRefusedSymlink, "refused symlink", "refused symlink UMAGOTOSETUP/2010100006.dat"},
      {kNotRegularFile, "not a regular file", "not a regular file UMAGOTOSETUP/2010100006.dat"},
      {kOutsideDataDir, "outside the data directory",
       "refused path outside the data directory UMAGOTOSETUP/2010100006.dat"},
      {ENOSPC, "No space left on device",
       "cannot write UMAGOTOSETUP/2010100006.dat: No space left on device"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SeamErrorText(c.err), c.reason);
    // Only Failure is caught; any other exception would escape and fail the test.
    try {
      FailFileOp("cannot write", p, c.err);
    } catch (const Failure& e) {
      EXPECT_STREQ(e.what(), c.report);
    }
  }
}

// A FIFO, with or without a program at its other end, or a socket in place
// of a file: every open is refused at once, none waits (the process ends at
// the alarm if one does), and the entry is left as it was.
TEST_F(SeamTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const fs::path p = data_ / "UMAGOTOSETUP" / "2010100006.dat";
  std::string bytes;
  MappedFile map;
  auto open_as = [&](WriteMode mode) {
    return Opening([&](OpenedFile& f) { return files().OpenForWriting(p, mode, f); });
  };
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"read whole", [&] { return files().ReadWhole(p, bytes); }},
      {"map", [&] { return files().MapForReading(p, map); }},
      {"open for reading",
       [&] { return Opening([&](OpenedFile& f) { return files().OpenForReading(p, f); }); }},
      {"in place", [&] { return open_as(WriteMode::InPlace); }},
      {"append", [&] { return open_as(WriteMode::Append); }},
      {"read-write", [&] { return open_as(WriteMode::ReadWrite); }},
  };
  // The read end opened by the "FIFO with a reader" case; it is closed after that round.
  int reader = -1;
  const std::pair<const char*, std::function<void()>> entries[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"FIFO with a reader",
       [&] {
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
         // O_NONBLOCK lets the test open the read end without itself waiting for a writer.
         reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
       }},
      {"socket", [&] { ASSERT_TRUE(MakeSocket(p)); }},
  };
  // Each round removes what the last one left and makes one kind of entry. The alarm's signal ends
  // the process if any call blocks, so a wait shows as a killed run rather than a hang.
  for (const auto& [entry, make] : entries) {
    fs::remove(p);
    make();
    ::alarm(20);
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(std::string(name) + " of a " + entry);
      EXPECT_EQ(call(), kNotRegularFile);
    }
    ::alarm(0);
    // Stat still tells the entry apart without opening it: kind Other.
    EntryInfo info;
    EXPECT_EQ(files().Stat(p, info), 0);
    EXPECT_EQ(info.kind, EntryKind::Other);
    if (reader >= 0) ::close(reader);
    reader = -1;
  }
}

// A file that another name links to (here a name outside the data
// directory) is not opened to be written in place; read, replaced or
// deleted, the other name keeps its bytes.
TEST_F(SeamTest, AFileWithAnotherNameIsNotWrittenInPlace) {
  const fs::path p = data_ / "UMAGOTOSETUP" / "2010100003.dat";
  Put(outside_ / "kept.dat", "outside bytes");
  // Gives the outside file a second name in the data directory, so that name's link count is 2.
  fs::create_hard_link(outside_ / "kept.dat", p);
  for (WriteMode mode : {WriteMode::InPlace, WriteMode::Append, WriteMode::ReadWrite}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(Opening([&](OpenedFile& f) { return files().OpenForWriting(p, mode, f); }),
              kLinkedFile);
  }
  // Reading through the linked name is allowed and shows the shared bytes.
  std::string bytes;
  EXPECT_EQ(files().ReadWhole(p, bytes), 0);
  EXPECT_EQ(bytes, "outside bytes");
  // The Replace renames this file over p, so p becomes a new inode with one link, while the
  // outside name keeps the old file.
  const fs::path tmp = data_ / "UMAGOTOSETUP" / "2010100003.dat.1-0.partial";
  Put(tmp, "race records");
  EXPECT_EQ(files().Replace(tmp, p), 0);
  EXPECT_EQ(Slurp(p), "race records");
  EXPECT_EQ(fs::hard_link_count(p), 1u);
  // A second linked name, to show that Delete removes only that name and leaves the outside name's
  // bytes.
  fs::create_hard_link(outside_ / "kept.dat", data_ / "linked.dat");
  EXPECT_EQ(files().Delete(data_ / "linked.dat"), 0);
  EXPECT_EQ(Slurp(outside_ / "kept.dat"), "outside bytes");
}

TEST_F(SeamTest, FolderThatIsASymlinkIsFollowed) {
  fs::create_directories(outside_ / "big");
  // The data directory's folder is a link to a folder outside, which the seam follows.
  fs::create_directory_symlink(outside_ / "big", data_ / "KYOSOBA");
  const fs::path tmp = data_ / "KYOSOBA" / "x.dat.1-0.partial";
  OpenedFile f;
  // A full replacement through the linked folder: temporary, write, close, replace. The bytes must
  // land in the real folder outside.
  ASSERT_EQ(files().OpenForWriting(tmp, WriteMode::Temporary, f), 0);
  EXPECT_EQ(files().Write(f.handle, "horse"), 0);
  EXPECT_EQ(files().Close(f.handle), 0);
  EXPECT_EQ(files().Replace(tmp, data_ / "KYOSOBA" / "x.dat"), 0);
  EXPECT_EQ(Slurp(outside_ / "big" / "x.dat"), "horse");
  std::vector<std::string> names;
  EXPECT_EQ(files().List(data_ / "KYOSOBA", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"x.dat"});
  EntryInfo info;
  // A folder reached through a link is a Folder to Stat, not a Symlink.
  EXPECT_EQ(files().Stat(data_ / "KYOSOBA", info), 0);
  EXPECT_EQ(info.kind, EntryKind::Folder);
}

TEST_F(SeamTest, EachCallFailsWithItsStatedErrnoAndChangesNothing) {
  Put(data_ / "file.dat", "abc");
  Put(data_ / "ro.dat", "kept");
  // Owner has no write bit, so the seam treats the file as read-only even for a process that could
  // write it.
  fs::permissions(data_ / "ro.dat", fs::perms(0444));
  fs::create_directories(data_ / "SUB");
  // This file exists, so the leading-out cases fail on the ".." part itself, not on a missing
  // file.
  Put(outside_ / "x.dat", "outside");
  std::string bytes;
  std::vector<std::string> names;
  EntryInfo info;
  auto open_as = [&](const char* name, WriteMode mode) {
    return Opening(
        [&, name, mode](OpenedFile& f) { return files().OpenForWriting(data_ / name, mode, f); });
  };
  struct Case {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  const std::vector<Case> cases = {
      {"read a missing file", [&] { return files().ReadWhole(data_ / "none.dat", bytes); }, ENOENT},
      {"read a folder", [&] { return files().ReadWhole(data_ / "SUB", bytes); }, EISDIR},
      {"map a folder",
       [&] {
         MappedFile m;
         return files().MapForReading(data_ / "SUB", m);
       },
       EISDIR},
      {"write a folder", [&] { return open_as("SUB", WriteMode::InPlace); }, EISDIR},
      {"write into a missing folder", [&] { return open_as("NOPE/x.dat", WriteMode::InPlace); },
       ENOENT},
      {"write a read-only file", [&] { return open_as("ro.dat", WriteMode::InPlace); }, EACCES},
      {"append to a read-only file", [&] { return open_as("ro.dat", WriteMode::Append); }, EACCES},
      {"update a read-only file", [&] { return open_as("ro.dat", WriteMode::ReadWrite); }, EACCES},
      {"temporary over a file", [&] { return open_as("file.dat", WriteMode::Temporary); }, EEXIST},
      {"fresh over a file", [&] { return open_as("file.dat", WriteMode::Fresh); }, EEXIST},
      {"fresh over a folder", [&] { return open_as("SUB", WriteMode::Fresh); }, EEXIST},
      {"delete a missing file", [&] { return files().Delete(data_ / "none.dat"); }, ENOENT},
      {"delete a folder", [&] { return files().Delete(data_ / "SUB"); }, EISDIR},
      {"delete a read-only file", [&] { return files().Delete(data_ / "ro.dat"); }, EACCES},
      {"replace a read-only file",
       [&] { return files().Replace(data_ / "file.dat", data_ / "ro.dat"); }, EACCES},
      {"replace a folder", [&] { return files().Replace(data_ / "file.dat", data_ / "SUB"); },
       EISDIR},
      {"replace from a missing file",
       [&] { return files().Replace(data_ / "none.dat", data_ / "new.dat"); }, ENOENT},
      // A file where a folder should be is a missing folder to calls on files.
      {"read under a file", [&] { return files().ReadWhole(data_ / "file.dat" / "x", bytes); },
       ENOENT},
      {"write under a file", [&] { return open_as("file.dat/x.dat", WriteMode::InPlace); }, ENOENT},
      {"delete under a file", [&] { return files().Delete(data_ / "file.dat" / "x"); }, ENOENT},
      {"list a file", [&] { return files().List(data_ / "file.dat", names); }, ENOTDIR},
      {"list a missing folder", [&] { return files().List(data_ / "NOPE", names); }, ENOENT},
      {"a name leading out",
       [&] { return files().ReadWhole(data_ / ".." / "outside" / "x.dat", bytes); }, EINVAL},
      {"a name leading out, written",
       [&] { return open_as("UMAGOTOSETUP/../../outside/y.dat", WriteMode::InPlace); }, EINVAL},
      {"stat a name leading out", [&] { return files().Stat(data_ / ".." / "outside", info); },
       EINVAL},
  };
  // All cases run first; whether anything changed is checked once, after them all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expected);
  }
  // After every refusal, the file, the read-only file and its mode are as they were; the folder
  // still stands; the failed Replace made no new.dat; and the name leading out made nothing
  // outside.
  EXPECT_EQ(Slurp(data_ / "file.dat"), "abc");
  EXPECT_EQ(Slurp(data_ / "ro.dat"), "kept");
  EXPECT_EQ(fs::status(data_ / "ro.dat").permissions(), fs::perms(0444));
  EXPECT_TRUE(fs::is_directory(data_ / "SUB"));
  EXPECT_FALSE(fs::exists(data_ / "new.dat"));
  EXPECT_FALSE(fs::exists(outside_ / "y.dat"));
}

TEST_F(SeamTest, StatTellsKindSizeAndModeAndListSkipsHiddenNames) {
  Put(data_ / "RA20180101.dat", "12345");
  // Both hidden names are files of the folder, yet List must leave them out; the first has the
  // form of a lock note.
  Put(data_ / ".volq-lock", "volqfetch (pid 1) since then");
  Put(data_ / ".hidden", "");
  struct Case {
    fs::path path;
    EntryKind kind;
    std::uint64_t size;
  };
  // A path under a missing folder, or under a file where a folder should be, is Missing with no
  // error; size is 0 for anything but a file.
  for (const Case& c : std::vector<Case>{{data_ / "RA20180101.dat", EntryKind::File, 5},
                                         {data_ / "UMAGOTOSETUP", EntryKind::Folder, 0},
                                         {data_ / "none.dat", EntryKind::Missing, 0},
                                         {data_ / "NOPE" / "x.dat", EntryKind::Missing, 0},
                                         {data_ / "RA20180101.dat" / "x", EntryKind::Missing, 0},
                                         {data_, EntryKind::Folder, 0}}) {
    SCOPED_TRACE(c.path.string());
    EntryInfo info;
    EXPECT_EQ(files().Stat(c.path, info), 0);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.size, c.size);
  }
  std::vector<std::string> names;
  ASSERT_EQ(files().List(data_, names), 0);
  // List gives no set order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"RA20180101.dat", "UMAGOTOSETUP"}));
}

TEST_F(SeamTest, HandlesWriteReadCutAndKeepExactModes) {
  const fs::path p = data_ / "UMAGOTOSETUP" / "2010100006.dat";
  OpenedFile f;
  // InPlace creates the missing file, so its size at open is 0.
  ASSERT_EQ(files().OpenForWriting(p, WriteMode::InPlace, f), 0);
  EXPECT_EQ(f.size, 0u);
  size_t written = 0;
  EXPECT_EQ(files().Write(f.handle, "AAAABBBBCCCC", &written), 0);
  EXPECT_EQ(written, 12u);
  // Cuts the 12 bytes to 8, leaving "AAAABBBB".
  EXPECT_EQ(files().Truncate(f.handle, 8), 0);
  // Exactly the bits asked for, whatever the umask: a replacement keeps
  // those of the file it replaces.
  EXPECT_EQ(files().SetMode(f.handle, 0664), 0);
  EXPECT_EQ(files().Close(f.handle), 0);
  EXPECT_EQ(fs::status(p).permissions(), fs::perms(0664));

  // Reopened, the file's length is 8. WriteAt at offset 4 overwrites "BBBB" and extends it to 12
  // bytes, "AAAAbbbbDDDD".
  ASSERT_EQ(files().OpenForWriting(p, WriteMode::ReadWrite, f), 0);
  EXPECT_EQ(f.size, 8u);
  EXPECT_EQ(files().WriteAt(f.handle, 4, "bbbbDDDD"), 0);
  char buf[64];
  size_t got = 0;
  // WriteAt leaves the handle's position at 0, so Read returns all 12 bytes from the start.
  EXPECT_EQ(files().Read(f.handle, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "AAAAbbbbDDDD");
  EXPECT_EQ(files().Close(f.handle), 0);

  // Append adds "EE" at the end, so the file has 14 bytes.
  ASSERT_EQ(files().OpenForWriting(p, WriteMode::Append, f), 0);
  EXPECT_EQ(files().Write(f.handle, "EE"), 0);
  EXPECT_EQ(files().Close(f.handle), 0);
  MappedFile map;
  ASSERT_EQ(files().MapForReading(p, map), 0);
  EXPECT_EQ(map.bytes(), "AAAAbbbbDDDDEE");
  std::string whole;
  ASSERT_EQ(files().ReadWhole(p, whole), 0);
  EXPECT_EQ(whole, "AAAAbbbbDDDDEE");
  Put(data_ / "empty.dat", "");
  // Reusing `map` replaces the former mapping. An empty file maps with no error and no bytes.
  ASSERT_EQ(files().MapForReading(data_ / "empty.dat", map), 0);
  EXPECT_TRUE(map.bytes().empty());
}

// The calls of one replaced output and its reading back, in order: each
// result, as many as were made.
std::vector<int> ReplaceAndReadBack(FileSystem& files, const fs::path& data) {
  std::vector<int> results;
  const fs::path tmp = data / "KS.dat.1-0.partial", out = data / "KS.dat";
  OpenedFile f;
  results.push_back(files.OpenForWriting(tmp, WriteMode::Temporary, f));
  if (results.back() == 0) {
    results.push_back(files.Write(f.handle, "records"));
    results.push_back(files.SetMode(f.handle, 0644));
    results.push_back(files.Close(f.handle));
  }
  results.push_back(files.Replace(tmp, out));
  std::string bytes;
  results.push_back(files.ReadWhole(out, bytes));
  EntryInfo info;
  results.push_back(files.Stat(out, info));
  std::vector<std::string> names;
  results.push_back(files.List(data, names));
  results.push_back(files.Delete(out));
  // Cleans up past the seam, so the next round starts from nothing whichever call failed.
  fs::remove(tmp);
  fs::remove(out);
  return results;
}

TEST_F(SeamTest, FaultFileSystemCountsCallsAndFailsCallK) {
  FaultFileSystem fault;
  const std::vector<int> clean = ReplaceAndReadBack(fault, data_);
  // The clean run sets the count of calls that the loop below fails one by one.
  ASSERT_EQ(clean, std::vector<int>(9, 0));
  ASSERT_EQ(fault.operations(), 9);
  EXPECT_EQ(fault.faults(), 0);
  const int errs[] = {ENOSPC, EIO, EACCES};
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE("call " + std::to_string(k));
    // The errno rotates with k: k=1 gives EIO, k=2 gives EACCES, k=3 gives ENOSPC.
    const int err = errs[k % 3];
    const size_t handles = OpenHandles();
    fault.Reset();
    fault.FailAt(k, err);
    const std::vector<int> got = ReplaceAndReadBack(fault, data_);
    // A failed close still releases its handle.
    EXPECT_EQ(OpenHandles(), handles);
    // k=10 lies past the 9 calls made, so no call fails and the results equal the clean run.
    if (k > 9) {
      EXPECT_EQ(got, clean);
      EXPECT_EQ(fault.faults(), 0);
      EXPECT_EQ(fault.failed_operation(), "");
      continue;
    }
    // Only the calls up to k are checked: those before k succeed and call k carries the injected
    // errno. What follows depends on which call failed.
    ASSERT_GE(got.size(), static_cast<size_t>(k));
    EXPECT_EQ(got[k - 1], err);
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + (k - 1)), std::vector<int>(k - 1, 0));
    EXPECT_EQ(fault.faults(), 1);
    // The description of the failed call names its path, which lies under the data directory.
    EXPECT_NE(fault.failed_operation().find(data_.string()), std::string::npos)
        << fault.failed_operation();
  }
  // After Reset the count starts again, so the second seam call below is the one that fails.
  fault.Reset();
  fault.FailAt(2, EIO);
  {
    ScopedFileSystem installed(fault);
    std::string bytes;
    Put(data_ / "a.dat", "a");
    // With `fault` installed, FilesAt reaches it: this read is call 1 and succeeds, and the next
    // is call 2 and gets EIO.
    EXPECT_EQ(FilesAt(data_ / "a.dat").ReadWhole(data_ / "a.dat", bytes), 0);
    EXPECT_EQ(FilesAt(data_ / "a.dat").ReadWhole(data_ / "a.dat", bytes), EIO);
    EXPECT_EQ(fault.failed_operation(), "read whole " + (data_ / "a.dat").string());
  }
  // Uninstalled, it sees no more calls.
  const std::int64_t seen = fault.operations();
  std::string bytes;
  EXPECT_EQ(FilesAt(data_ / "a.dat").ReadWhole(data_ / "a.dat", bytes), 0);
  EXPECT_EQ(fault.operations(), seen);
}

TEST_F(SeamTest, SyncsPutFilesAndFoldersOnDiskAndSayWhatIsMissing) {
  OpenedFile f;
  ASSERT_EQ(files().OpenForWriting(data_ / "a.dat", WriteMode::InPlace, f), 0);
  ASSERT_EQ(files().Write(f.handle, "a"), 0);
  EXPECT_EQ(files().Sync(f.handle), 0);
  EXPECT_EQ(files().Close(f.handle), 0);
  // Close released the handle, so a later Sync on it gets EBADF.
  EXPECT_EQ(files().Sync(f.handle), EBADF);
  for (const fs::path& folder : {data_, data_ / "UMAGOTOSETUP"}) {
    EXPECT_EQ(files().SyncFolder(folder), 0) << folder;
    EXPECT_EQ(files().SyncFileSystem(folder), 0) << folder;
  }
  // A missing folder gives ENOENT; a file given where a folder is needed gives ENOTDIR.
  EXPECT_EQ(files().SyncFolder(data_ / "none"), ENOENT);
  EXPECT_EQ(files().SyncFileSystem(data_ / "a.dat"), ENOTDIR);
}

TEST_F(SeamTest, FreeLockIsTakenAtOnceAndLeavesAHiddenNote) {
  std::ostringstream note;
  {
    DataDirLock lock(data_, "volqbuild", note);
    std::string text;
    ASSERT_EQ(files().ReadWhole(data_ / kLockNoteName, text), 0);
    // The note begins with the program's name, its pid and "since ".
    EXPECT_EQ(text.rfind("volqbuild (pid " + std::to_string(::getpid()) + ") since ", 0), 0u)
        << text;
    std::vector<std::string> names;
    ASSERT_EQ(files().List(data_, names), 0);
    // The note is a hidden name, so List shows only the folder.
    EXPECT_EQ(names, std::vector<std::string>{"UMAGOTOSETUP"});
  }
  // A free lock is taken without waiting, so nothing was written to the message stream; releasing
  // it deletes the note.
  EXPECT_EQ(note.str(), "");
  EXPECT_FALSE(fs::exists(data_ / kLockNoteName));
  // Locking a missing folder raises a Failure.
  EXPECT_THROW(DataDirLock(data_ / "none", "volqbuild", note), Failure);
}

// A stale note that another name links to is never cut or written through,
// nor is a FIFO of its name waited on (the process ends at the alarm).
TEST_F(SeamTest, ALockNoteWithAnotherNameOrAFifoIsMadeAnew) {
  Put(outside_ / "kept.txt", "outside bytes");
  // A stale note that shares its inode with a file outside.
  fs::create_hard_link(outside_ / "kept.txt", data_ / kLockNoteName);
  std::ostringstream note;
  {
    DataDirLock lock(data_, "volqbuild", note);
    // The lock writes a note of its own, and the outside name keeps its bytes, so the shared inode
    // was not written through.
    EXPECT_EQ(Slurp(data_ / kLockNoteName).rfind("volqbuild (pid ", 0), 0u);
  }
  EXPECT_EQ(Slurp(outside_ / "kept.txt"), "outside bytes");
  // A FIFO named as the note; the alarm ends the process if the lock waits on it.
  ASSERT_EQ(::mkfifo((data_ / kLockNoteName).c_str(), 0644), 0);
  ::alarm(20);
  {
    DataDirLock lock(data_, "volqbuild", note);
    EXPECT_TRUE(fs::is_regular_file(data_ / kLockNoteName));
  }
  ::alarm(0);
}

// Reads one byte at a time until a newline, the end or an error; the newline is not kept.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

TEST_F(SeamTest, SecondProgramIsToldWhoHoldsTheLockAndWaitsForIt) {
  // to_child carries the go signal; from_child carries whatever the child writes to descriptor 2.
  int to_child[2], from_child[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(from_child), 0);
  const fs::path released = base_ / "released";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Forked before the parent locks, so it shares no lock with it.
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::dup2(from_child[1], 2);
    char go;
    // Waits for the parent to hold the lock first; a closed pipe ends the child with status 2.
    if (::read(to_child[0], &go, 1) != 1) ::_exit(2);
    {
      DataDirLock lock(data_, "volqbuild");
      // The parent creates `released` before it releases, so "taken after release" shows the child
      // waited.
      const std::string_view when =
          fs::exists(released) ? "taken after release\n" : "taken while held\n";
      if (::write(2, when.data(), when.size()) < 0) ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // Held in an optional so it can be released in the middle of the test.
  std::optional<DataDirLock> held;
  held.emplace(data_, "volqfetch");
  ASSERT_EQ(::write(to_child[1], "g", 1), 1);
  // The first line the child writes while it waits names the holder, this process's pid, and that
  // it is waiting.
  const std::string told = ReadLine(from_child[0]);
  EXPECT_EQ(
      told.rfind("volqbuild: data directory " + data_.string() + " is in use by volqfetch (pid " +
                     std::to_string(::getpid()) + ") since ",
                 0),
      0u)
      << told;
  EXPECT_NE(told.find("; waiting until it is free"), std::string::npos) << told;
  // Made before releasing, so the child can only see it once it gets the lock.
  Put(released, "");
  held.reset();
  EXPECT_EQ(ReadLine(from_child[0]), "taken after release");
  int status = 0;
  // A zero exit status means the child took the lock and wrote its line.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(to_child[1]);
  ::close(from_child[0]);
}

}  // namespace
}  // namespace volq
