#include "platform/fs/data_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/base/ascii_case.h"
#include "platform/fs/fault_file_system.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/fs_test_support.h"
#include "platform/fs/memory_file_system.h"
#include "platform/fs/record_file.h"
#include "platform/fs/record_file_for_tests.h"
#include "platform/fs/replaced_file.h"
#include "platform/fs/text_list.h"

namespace volq {
namespace {

namespace fs = std::filesystem;

TEST(ShownPath, FromTheLiveDataDirectoryThatHoldsTheFile) {
  const std::filesystem::path root = std::filesystem::path("/tmp") / "volq-shown";
  const std::filesystem::path file = root / "OPTION1N" / "KYOSOBA.dat";
  {
    DataDir dir(root);
    EXPECT_EQ(ShownPath(file), "OPTION1N/KYOSOBA.dat");
    EXPECT_EQ(ShownPath("/elsewhere/A.dat"), "/elsewhere/A.dat");
  }
  EXPECT_EQ(ShownPath(file), file.string());  // no data directory holds it now
}

TEST(AsciiCase, OnlyLettersAToZFold) {
  EXPECT_EQ(AsciiLower("UmaGoto\x82\xA0Z.DAT"), "umagoto\x82\xa0z.dat");
  EXPECT_TRUE(SameIgnoringAsciiCase("Command1", "COMMAND1"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xC4", "\xE4"));  // no byte above ASCII folds
  EXPECT_FALSE(SameIgnoringAsciiCase("ab", "abc"));
}

// Two folders of the data directory, as the tests here use them.
constexpr std::string_view kTestFolders[] = {"KYOSOBA", "UMAGOTOSETUP"};

TEST_F(FsTest, DataDirMatchesCaseAndRefusesUnsafeNames) {
  DataDir d(root_);
  d.CreateFolders(kTestFolders);
  fs::remove_all(root_ / "KYOSOBA");
  fs::create_directories(root_ / "kyosoba");
  WriteWholeFile(root_ / "kyosoba" / "2019100001.dat", "z");
  EXPECT_EQ(d.EntityPath("KYOSOBA", "2019100001"), root_ / "kyosoba" / "2019100001.dat");
  EXPECT_EQ(d.Path("ra20180101new.DAT"), root_ / "ra20180101new.DAT");
  WriteWholeFile(root_ / "RA20180101NEW.dat", "");
  // Written through the file layer, the file is known to the live directory
  // at once, and a new run lists it.
  EXPECT_EQ(d.Path("ra20180101new.DAT"), root_ / "RA20180101NEW.dat");
  DataDir d2(root_);
  EXPECT_EQ(d2.Path("ra20180101new.DAT"), root_ / "RA20180101NEW.dat");
  // Every character the original file system refuses in a name, and each
  // control byte tried, alone and inside an identifier.
  for (std::string bad : {"", "..", ".", "a/b", "a\\b", "   ", "a\x01", "a\x1f", "a\x7f", "c:x",
                          "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "|"}) {
    EXPECT_FALSE(IsPlainName(bad)) << bad;
    EXPECT_THROW(d.EntityPath("KYOSOBA", bad), Failure) << bad;
  }
  EXPECT_TRUE(IsPlainName("2019100001"));
  EXPECT_TRUE(IsPlainName("0123 "));
  // A NUL and an ESC in a refused identifier: the report line is whole, and
  // shown with both escaped.
  try {
    d.EntityPath("KYOSOBA", std::string("a\0b\x1b[2J", 7));
    ADD_FAILURE() << "not refused";
  } catch (const Failure& e) {
    FailureFold fold;
    fold.Add("horse file name", e);
    ASSERT_EQ(fold.Lines().size(), 1u);
    EXPECT_EQ(Printable(fold.Lines()[0]),
              "horse file name: refused file name 'a\\x00b\\x1b[2J' in KYOSOBA");
  }
  d.Delete("RA20180101NEW.dat");
  EXPECT_THROW(d.Delete("RA20180101NEW.dat"), Failure);
  // A folder is never deleted as if it were a file, even an empty one.
  fs::create_directories(root_ / "EMPTY.dat");
  EXPECT_THROW(d.Delete("EMPTY.dat"), Failure);
  EXPECT_TRUE(fs::is_directory(root_ / "EMPTY.dat"));
}

TEST_F(FsTest, EveryFileTheFileLayerCreatesIsFoundInAnyCaseAtOnce) {
  DataDir d(root_);
  d.CreateFolders(kTestFolders);
  // A miss lists the folder once; the files created afterwards are told to
  // the live directory by the creating calls themselves.
  ASSERT_EQ(d.Path("UMAGOTOSETUP\\none.dat"), root_ / "UMAGOTOSETUP" / "none.dat");
  const fs::path folder = root_ / "UMAGOTOSETUP";
  const std::function<void(const fs::path&)> creators[] = {
      [](const fs::path& p) { RecordFile(p, 4); },
      [](const fs::path& p) { WriteWholeFile(p, "x"); },
      [](const fs::path& p) { WriteWholeFile(p, "x", Rewrite::FromFirstChange); },
      [](const fs::path& p) { ReplaceWholeFile(p, "x"); },
      [](const fs::path& p) { TextListWriter(p).Close(); },
      [](const fs::path& p) { RecordAppender(p, 4).Close(); },
  };
  int k = 0;
  for (const auto& create : creators) {
    const std::string name = "Made" + std::to_string(++k) + ".DAT";
    create(folder / name);
    EXPECT_EQ(d.Path("umagotosetup\\made" + std::to_string(k) + ".dat"), folder / name) << name;
  }
}

TEST_F(FsTest, TheSeamKeepsTheNamesByCaseOverTheDataDirectorysOwnFileSystem) {
  FaultFileSystem faults;
  DataDir d(root_, faults);
  d.CreateFolders(kTestFolders);
  const fs::path folder = root_ / "UMAGOTOSETUP";
  ASSERT_EQ(d.Path("UMAGOTOSETUP/none.dat"), folder / "none.dat");
  // A bare create and a rename, as a writer that knows nothing of the cache
  // makes them.
  OpenedFile f;
  ASSERT_EQ(d.files().OpenForWriting(folder / "Bare.DAT", WriteMode::InPlace, f), 0);
  ASSERT_EQ(d.files().Close(f.handle), 0);
  EXPECT_EQ(d.Path("umagotosetup/bare.dat"), folder / "Bare.DAT");
  ASSERT_EQ(d.files().Replace(folder / "Bare.DAT", folder / "Moved.DAT"), 0);
  EXPECT_EQ(d.Path("umagotosetup/moved.dat"), folder / "Moved.DAT");
  EXPECT_GT(faults.operations(), 0);
}

// Counts the look-ups that reach the file system under it, by file name.
class CountingFiles : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int Stat(const fs::path& p, EntryInfo& info) override {
    ++stats[p.filename().string()];
    return FileSystemWrapper::Stat(p, info);
  }
  int List(const fs::path& p, std::vector<std::string>& names) override {
    ++lists[p.filename().string()];
    return FileSystemWrapper::List(p, names);
  }
  int OpenForWriting(const fs::path& p, WriteMode mode, OpenedFile& out) override {
    opens[p.filename().string()].push_back(mode);
    if (p.filename() == refused) return ENOSPC;
    return FileSystemWrapper::OpenForWriting(p, mode, out);
  }
  std::map<std::string, int> stats, lists;
  std::string refused;  // the name whose every open fails
  std::map<std::string, std::vector<WriteMode>> opens;
};

// A file of a listed folder that the listing does not hold is made new,
// without a look at what stands at its name; any other is opened as asked.
TEST_F(FsTest, ANameTheListedFolderDoesNotHoldIsMadeNew) {
  MemoryFileSystem memory;
  CountingFiles counting(&memory);
  DataDir d(root_, counting);
  const fs::path folder = root_ / "KYOSOBA";
  memory.MakeFolders(folder);
  memory.MakeFolders(root_ / "UNLISTED");
  WriteWholeFile(d.EntityPath("KYOSOBA", "Held"), "held bytes");
  // Made beside the seam after the folder was listed.
  OpenedFile f;
  ASSERT_EQ(memory.OpenForWriting(folder / "Beside.dat", WriteMode::InPlace, f), 0);
  ASSERT_EQ(memory.Write(f.handle, "former longer bytes"), 0);
  ASSERT_EQ(memory.Close(f.handle), 0);
  using M = WriteMode;
  struct Case {
    fs::path path;
    Rewrite how;
    std::vector<WriteMode> opens;  // as they reach the file system
  };
  const Case cases[] = {
      {folder / "New.dat", Rewrite::FromFirstChange, {M::Fresh}},
      {folder / "Whole.dat", Rewrite::Whole, {M::Fresh}},
      {folder / "Held.dat", Rewrite::FromFirstChange, {M::ReadWrite}},
      {folder / "HELD.dat", Rewrite::Whole, {M::InPlace}},  // held in another case
      {folder / "Beside.dat", Rewrite::FromFirstChange, {M::Fresh, M::ReadWrite}},
      {root_ / "UNLISTED" / "x.dat", Rewrite::Whole, {M::InPlace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    counting.opens.clear();
    WriteWholeFile(c.path, "new", c.how);
    EXPECT_EQ(counting.opens[c.path.filename().string()], c.opens);
    ASSERT_NE(memory.Peek(c.path), nullptr);
    EXPECT_EQ(*memory.Peek(c.path), "new");
  }
  // What was made new is held from then on.
  counting.opens.clear();
  WriteWholeFile(folder / "New.dat", "newer", Rewrite::FromFirstChange);
  EXPECT_EQ(counting.opens["New.dat"], std::vector<WriteMode>{M::ReadWrite});
  // One that could not be made is not held: made new at the next try.
  counting.refused = "Full.dat";
  EXPECT_THROW(WriteWholeFile(folder / "Full.dat", "x", Rewrite::FromFirstChange), Failure);
  counting.refused.clear();
  counting.opens.clear();
  WriteWholeFile(folder / "Full.dat", "x", Rewrite::FromFirstChange);
  EXPECT_EQ(counting.opens["Full.dat"], std::vector<WriteMode>{M::Fresh});
  EXPECT_EQ(counting.lists["KYOSOBA"], 1);
}

TEST_F(FsTest, ANameIsAnsweredFromTheFolderListedOnceLookingUpOnDiskOnlyAnotherCase) {
  MemoryFileSystem memory;
  CountingFiles counting(&memory);
  DataDir d(root_, counting);
  const fs::path folder = root_ / "UMAGOTOSETUP";
  memory.MakeFolders(folder);
  WriteWholeFile(d.EntityPath("UMAGOTOSETUP", "Made"), "m");  // lists the folder
  // Written by its path alone: through the seam of the data directory too.
  WriteWholeFile(folder / "Written.dat", "w");
  struct Case {
    const char* id;
    const char* found;  // the name the path ends in
    bool looked_up;     // a Stat of a file on the way
  };
  const Case cases[] = {
      {"Made", "Made.dat", false},    // held in the case given
      {"Fresh", "Fresh.dat", false},  // held in no case
      {"MADE", "Made.dat", true},     // held in another case
      {"WRITTEN", "Written.dat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    counting.stats.clear();
    EXPECT_EQ(d.EntityPath("UMAGOTOSETUP", c.id), folder / c.found);
    int files_looked_up = 0;
    for (const auto& [name, n] : counting.stats) files_looked_up += name.ends_with(".dat") ? n : 0;
    EXPECT_EQ(files_looked_up > 0, c.looked_up);
  }
  EXPECT_EQ(counting.lists["UMAGOTOSETUP"], 1);
  // Made beside the seam after the folder was listed: seen in the case given
  // alone, as the header promises.
  OpenedFile f;
  ASSERT_EQ(memory.OpenForWriting(folder / "Beside.dat", WriteMode::InPlace, f), 0);
  ASSERT_EQ(memory.Close(f.handle), 0);
  EXPECT_EQ(d.EntityPath("UMAGOTOSETUP", "Beside"), folder / "Beside.dat");
  EXPECT_EQ(d.EntityPath("UMAGOTOSETUP", "BESIDE"), folder / "BESIDE.dat");
  EXPECT_EQ(counting.lists["UMAGOTOSETUP"], 1);
}

TEST_F(FsTest, FilesAtReachesTheFileSystemOfTheDataDirectoryThatHoldsEachPath) {
  // Two file systems that number their handles alike: each path reaches the
  // one of its data directory.
  MemoryFileSystem one, two;
  DataDir a(root_ / "a", one), b(root_ / "b", two);
  one.MakeFolders(a.root());
  two.MakeFolders(b.root());
  FileSystem& at_a = FilesAt(a.root() / "A.dat");
  FileSystem& at_b = FilesAt(b.root() / "B.dat");
  OpenedFile fa, fb;
  ASSERT_EQ(at_a.OpenForWriting(a.root() / "A.dat", WriteMode::InPlace, fa), 0);
  ASSERT_EQ(at_b.OpenForWriting(b.root() / "B.dat", WriteMode::InPlace, fb), 0);
  ASSERT_EQ(at_a.Write(fa.handle, "for a"), 0);
  ASSERT_EQ(at_b.Write(fb.handle, "for b"), 0);
  ASSERT_EQ(at_a.Close(fa.handle), 0);
  ASSERT_EQ(at_b.Close(fb.handle), 0);
  EXPECT_EQ(at_a.Close(fa.handle), EBADF);
  ASSERT_NE(one.Peek(a.root() / "A.dat"), nullptr);
  ASSERT_NE(two.Peek(b.root() / "B.dat"), nullptr);
  EXPECT_EQ(*one.Peek(a.root() / "A.dat"), "for a");
  EXPECT_EQ(*two.Peek(b.root() / "B.dat"), "for b");
  EXPECT_EQ(one.Peek(a.root() / "B.dat"), nullptr);
  // The path-only writers and readers too; nothing reaches the disk.
  WriteWholeFile(b.Path("C.dat"), "c");
  EXPECT_EQ(ReadWholeFile(b.Path("c.DAT")), "c");
  EXPECT_EQ(one.Peek(a.root() / "C.dat"), nullptr);
  EXPECT_TRUE(fs::is_empty(root_));
  EXPECT_EQ(ShownPath(b.root() / "C.dat"), "C.dat");
}

TEST_F(FsTest, AFileOfAnotherCaseDeletedAndWrittenAgainIsFoundAgain) {
  // An output left by an earlier run under another case: a step deletes it,
  // writes it anew at the same path and reads it back by its own name.
  WriteWholeFile(root_ / "ks20180101new.dat", "old");
  DataDir d(root_);
  fs::path p = d.Path("KS20180101NEW.dat");
  ASSERT_EQ(p, root_ / "ks20180101new.dat");
  d.DeletePath(p);
  WriteWholeFile(p, "new");
  EXPECT_EQ(d.Path("KS20180101NEW.dat"), p);
  EXPECT_EQ(ReadWholeFile(d.Path("KS20180101NEW.dat")), "new");

  // Written again under the name as given: that name is found.
  d.DeletePath(p);
  fs::path again = d.Path("KS20180101NEW.dat");
  EXPECT_EQ(again, root_ / "KS20180101NEW.dat");
  WriteWholeFile(again, "newer");
  EXPECT_EQ(ReadWholeFile(d.Path("KS20180101NEW.dat")), "newer");
}

}  // namespace
}  // namespace volq

namespace volq {
namespace {

// A data directory that cannot be written is told before any work, in one
// line with the system's reason and what to do for it; one that can is left
// as it was, also when a check that was cut short left its file.
TEST_F(FsTest, ADataDirectoryThatCannotBeWrittenIsToldBeforeAnyWork) {
  const fs::path data = root_ / "data";
  fs::create_directories(data);
  const std::string shown = data.string();
  struct Case {
    int error;
    std::string says;  // "" for a writable directory
  };
  for (const Case& c : std::vector<Case>{
           {0, ""},
           {EACCES, "cannot write the data directory " + shown +
                        " (Permission denied): the download and the steps write their files and "
                        "the journal there, so nothing was done; make it writable (chmod u+w " +
                        shown + ") or choose another with --data-dir"},
           {EROFS, "cannot write the data directory " + shown +
                       " (Read-only file system): the download and the steps write their files "
                       "and the journal there, so nothing was done; mount its file system "
                       "writable or choose another with --data-dir"},
           {EIO, "cannot write the data directory " + shown +
                     " (Input/output error): the download and the steps write their files and "
                     "the journal there, so nothing was done; see to its disk or choose another "
                     "with --data-dir"},
       }) {
    SCOPED_TRACE(c.error);
    FaultFileSystem files;
    files.FailWhere([&](std::string_view op, const std::string&) {
      return op == "open for writing" ? c.error : 0;
    });
    {
      DataDir dir(data, files);
      EXPECT_EQ(DataDirWriteProblem(data), c.says);
    }
    EXPECT_TRUE(fs::is_empty(data));
  }
  WriteWholeFile(data / kWriteCheckName, "left");
  EXPECT_EQ(DataDirWriteProblem(data), "");
  EXPECT_TRUE(fs::is_empty(data));
}

}  // namespace
}  // namespace volq
