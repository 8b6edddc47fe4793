/*
 * Checks the memory file system against the seam's contract in three ways: a script of calls whose
 * results must read the same on it as on the production file system in a real data directory, a
 * save and load round trip, and a table of power cuts. The helpers turn each call's errno and what
 * it read, listed or looked at into text, so one step's outcome on two file systems compares as
 * one string. The script's steps share one directory and run in order, each on the state the
 * earlier ones left. Every cut case starts from a fresh file system, and the case's calls are made
 * against it.
 */
#include "platform/fs/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace volq {
namespace {

namespace fs = std::filesystem;

// One call of the seam or a few, and what came of them as text: each
// errno, then what was read, listed or looked at.
struct Step {
  // Shown by SCOPED_TRACE, so a failing comparison names its step.
  const char* name;
  // Gets the file system under test and the data directory's path. The same lambda runs on both
  // file systems, so any difference in the returned text is a difference in behaviour.
  std::function<std::string(FileSystem&, const fs::path& data)> run;
};

// The parts in order: the elements of a braced list are evaluated one after
// the other, so calls written in it are made in that order.
std::string Cat(std::initializer_list<std::string> parts) {
  std::string r;
  // Each part is followed by a space, even an empty one: three successes read "0 0 0 ".
  for (const std::string& p : parts) r += p + " ";
  return r;
}

// The errno as decimal text, "0" on success.
std::string Err(int err) { return std::to_string(err); }

std::string OpenAs(FileSystem& files, const fs::path& p, WriteMode mode) {
  OpenedFile f;
  const int err = files.OpenForWriting(p, mode, f);
  // Only the open's errno is reported. Closing at once keeps the handle count at zero for the
  // check after the script.
  if (err == 0) files.Close(f.handle);
  return Err(err);
}

// Writes a file through the seam and sets its mode.
std::string Put(FileSystem& files, const fs::path& p, std::string_view bytes, unsigned mode) {
  OpenedFile f;
  // When the open fails, only its errno is returned and nothing is written.
  if (const int err = files.OpenForWriting(p, WriteMode::InPlace, f)) return Err(err);
  // The mode is set after the write, through the same handle, so a read-only file such as ro.dat
  // still gets its bytes.
  return Cat({Err(files.Write(f.handle, bytes)), Err(files.SetMode(f.handle, mode)),
              Err(files.Close(f.handle))});
}

std::string Look(FileSystem& files, const fs::path& p) {
  EntryInfo info;
  const int err = files.Stat(p, info);
  // Kind and size are printed even when Stat failed, as Stat left them. The mode part is added
  // only for a file; otherwise it is empty but still takes its space.
  return Cat({Err(err), "kind", std::to_string(static_cast<int>(info.kind)), "size",
              std::to_string(info.size),
              info.kind == EntryKind::File ? "mode " + std::to_string(info.mode) : ""});
}

std::string Listed(FileSystem& files, const fs::path& p) {
  std::vector<std::string> names;
  const int err = files.List(p, names);
  // Sorted, so the text does not depend on the order List gives names in.
  std::sort(names.begin(), names.end());
  std::string r = Err(err);
  for (const std::string& n : names) r += " " + n;
  return r;
}

std::string Whole(FileSystem& files, const fs::path& p) {
  std::string bytes;
  const int err = files.ReadWhole(p, bytes);
  // The bytes follow the errno whatever it was, so a failed read shows what ReadWhole left in
  // `out`.
  return Err(err) + " " + bytes;
}

std::string ReadFrom(FileSystem& files, int handle, size_t size) {
  std::string buf(size, '\0');
  size_t got = 0;
  const int err = files.Read(handle, buf.data(), size, got);
  // Only the first `got` bytes of the buffer are kept, so a short read shows just what was read.
  return Err(err) + " " + buf.substr(0, got);
}

// The contract's cases, each a call or a few on a data directory that holds
// file.dat, the read-only ro.dat and the folders SUB and UMAGOTOSETUP.
const std::vector<Step>& Script() {
  using W = WriteMode;
  // Built once. Order matters: "set up" must come first, and the later steps replace and then
  // delete file.dat. SUB and UMAGOTOSETUP are made by the test before the script runs.
  static const std::vector<Step> steps = {
      {"set up",
       [](FileSystem& f, const fs::path& d) {
         // .hidden is empty and starts with a dot, so the listings show whether such a name is
         // listed.
         return Cat({Put(f, d / "file.dat", "abc", 0644), Put(f, d / "ro.dat", "kept", 0444),
                     Put(f, d / ".hidden", "", 0644)});
       }},
      {"read a missing file", [](FileSystem& f, const fs::path& d) { return Whole(f, d / "x"); }},
      {"read a folder", [](FileSystem& f, const fs::path& d) { return Whole(f, d / "SUB"); }},
      {"read through a file",
       [](FileSystem& f, const fs::path& d) { return Whole(f, d / "file.dat" / "x"); }},
      {"map a folder",
       [](FileSystem& f, const fs::path& d) {
         MappedFile m;
         return Err(f.MapForReading(d / "SUB", m));
       }},
      {"write a folder",
       [](FileSystem& f, const fs::path& d) { return OpenAs(f, d / "SUB", W::InPlace); }},
      {"write into a missing folder",
       [](FileSystem& f, const fs::path& d) {
         // NOPE is never made, so the folder on the way is missing.
         return OpenAs(f, d / "NOPE" / "x.dat", W::InPlace);
       }},
      {"write a read-only file",
       [](FileSystem& f, const fs::path& d) {
         // The same read-only file in each of the three write modes.
         return Cat({OpenAs(f, d / "ro.dat", W::InPlace), OpenAs(f, d / "ro.dat", W::Append),
                     OpenAs(f, d / "ro.dat", W::ReadWrite)});
       }},
      {"temporary over a file or folder",
       [](FileSystem& f, const fs::path& d) {
         return Cat({OpenAs(f, d / "file.dat", W::Temporary), OpenAs(f, d / "SUB", W::Temporary)});
       }},
      {"delete what may not go",
       [](FileSystem& f, const fs::path& d) {
         // A missing name, a folder and a read-only file. Their errnos are compared, not
         // predicted.
         return Cat(
             {Err(f.Delete(d / "x")), Err(f.Delete(d / "SUB")), Err(f.Delete(d / "ro.dat"))});
       }},
      {"replace what may not go",
       [](FileSystem& f, const fs::path& d) {
         // Onto a read-only file, onto a folder, and from a missing name.
         return Cat({Err(f.Replace(d / "file.dat", d / "ro.dat")),
                     Err(f.Replace(d / "file.dat", d / "SUB")), Err(f.Replace(d / "x", d / "y"))});
       }},
      {"list a file, a missing folder",
       [](FileSystem& f, const fs::path& d) {
         return Cat({Listed(f, d / "file.dat"), Listed(f, d / "NOPE")});
       }},
      {"a name leading out",
       [](FileSystem& f, const fs::path& d) {
         // The memory file system refuses any ".." part with EINVAL, so this step passes only if
         // the production one answers these two the same.
         return Cat(
             {Whole(f, d / ".." / "x"), OpenAs(f, d / "SUB" / ".." / ".." / "y", W::InPlace)});
       }},
      {"what failed changed nothing",
       [](FileSystem& f, const fs::path& d) {
         // After the failing steps: the two files' bytes, ro.dat's mode, and the root's listing,
         // which would show anything a failed call left behind.
         return Cat({Whole(f, d / "file.dat"), Whole(f, d / "ro.dat"), Look(f, d / "ro.dat"),
                     Listed(f, d)});
       }},
      {"stat",
       [](FileSystem& f, const fs::path& d) {
         // A file, a folder, a missing name, a name under a missing folder, a name under a file,
         // and the data directory itself.
         return Cat({Look(f, d / "file.dat"), Look(f, d / "SUB"), Look(f, d / "x"),
                     Look(f, d / "NOPE" / "x"), Look(f, d / "file.dat" / "x"), Look(f, d)});
       }},
      {"a new file's mode",
       [](FileSystem& f, const fs::path& d) {
         // Append creates new.dat; Look shows the mode a file gets when it is created.
         return Cat({OpenAs(f, d / "SUB" / "new.dat", W::Append), Look(f, d / "SUB" / "new.dat")});
       }},
      {"handles write, read, cut, append",
       [](FileSystem& f, const fs::path& d) {
         const fs::path p = d / "UMAGOTOSETUP" / "2010100006.dat";
         OpenedFile h;
         size_t written = 0;
         MappedFile m;
         // Traced: 12 bytes AAAABBBBCCCC, cut to AAAABBBB (8); reopened with size 8; WriteAt 4
         // makes AAAAbbbbDDDD (12); Truncate lengthens to 14; Append adds EE for 16. A second
         // Close on a closed handle, a Write on a read handle, and reads past the end give errnos
         // compared between the two file systems.
         return Cat({Err(f.OpenForWriting(p, W::InPlace, h)),
                     std::to_string(h.size),
                     Err(f.Write(h.handle, "AAAABBBBCCCC", &written)),
                     std::to_string(written),
                     Err(f.Truncate(h.handle, 8)),
                     Err(f.SetMode(h.handle, 0664)),
                     ReadFrom(f, h.handle, 4),
                     Err(f.Close(h.handle)),
                     Err(f.OpenForWriting(p, W::ReadWrite, h)),
                     std::to_string(h.size),
                     Err(f.WriteAt(h.handle, 4, "bbbbDDDD")),
                     ReadFrom(f, h.handle, 64),
                     Err(f.Truncate(h.handle, 14)),
                     Err(f.Close(h.handle)),
                     Err(f.OpenForWriting(p, W::Append, h)),
                     Err(f.Write(h.handle, "EE")),
                     Err(f.Close(h.handle)),
                     Err(f.Close(h.handle)),
                     Err(f.MapForReading(p, m)),
                     std::string(m.bytes()),
                     Look(f, p),
                     Err(f.OpenForReading(p, h)),
                     std::to_string(h.size),
                     Err(f.Write(h.handle, "x")),
                     ReadFrom(f, h.handle, 4),
                     ReadFrom(f, h.handle, 64),
                     ReadFrom(f, h.handle, 64),
                     Err(f.Close(h.handle))});
       }},
      {"a reader of a replaced file keeps its bytes",
       [](FileSystem& f, const fs::path& d) {
         OpenedFile old, tmp;
         EntryInfo before, after;
         const fs::path temporary = d / "file.dat.1-0.partial";
         // `old` is opened before the replacement, and its read comes after. The first listing
         // shows the temporary's entry, and the inode comparison tells whether file.dat is now
         // another file.
         return Cat({Err(f.OpenForReading(d / "file.dat", old)),
                     Err(f.Stat(d / "file.dat", before)),
                     Err(f.OpenForWriting(temporary, W::Temporary, tmp)),
                     Err(f.Write(tmp.handle, "new bytes")), Err(f.Close(tmp.handle)), Listed(f, d),
                     Err(f.Replace(temporary, d / "file.dat")), Err(f.Stat(d / "file.dat", after)),
                     after.inode != before.inode ? "another file" : "the same file",
                     ReadFrom(f, old.handle, 64), Err(f.Close(old.handle)),
                     Whole(f, d / "file.dat"), Listed(f, d)});
       }},
      {"delete",
       [](FileSystem& f, const fs::path& d) {
         // The Stat result after Delete shows how a deleted name reads, and the listing shows it
         // gone.
         return Cat({Err(f.Delete(d / "file.dat")), Look(f, d / "file.dat"), Listed(f, d)});
       }},
  };
  return steps;
}

// The same script on the production file system, in a data directory on
// disk, and on the memory one: every result the same.
TEST(MemoryFileSystemTest, KeepsTheContractAsTheProductionFileSystemDoes) {
  const fs::path base = fs::temp_directory_path() / "volq_memory_seam";
  // Clears what an earlier run left, so the disk side starts with only the two folders.
  fs::remove_all(base);
  const fs::path data = base / "data";
  for (const char* folder : {"SUB", "UMAGOTOSETUP"}) fs::create_directories(data / folder);
  MemoryFileSystem memory;
  // Memory folders come only through MakeFolders, so the memory side gets the same two folders as
  // the disk.
  memory.MakeFolders(data / "SUB");
  memory.MakeFolders(data / "UMAGOTOSETUP");
  {
    DataDirRoot root(data);
    ASSERT_EQ(root.error(), 0);
    for (const Step& step : Script()) {
      SCOPED_TRACE(step.name);
      // The disk side runs first, with the same data path on both, so each side sees the state its
      // own earlier steps left.
      const std::string on_disk = step.run(ProductionFiles(), data);
      EXPECT_EQ(step.run(memory, data), on_disk);
    }
  }
  // A step that left a handle open would show here.
  EXPECT_EQ(memory.open_handles(), 0u);
  fs::remove_all(base);
}

TEST(MemoryFileSystemTest, LoadPutsBackWhatSaveCopied) {
  MemoryFileSystem memory;
  const fs::path data = "/volq/data";
  memory.MakeFolders(data / "KYOSOBA");
  Put(memory, data / "KYOSOBA" / "2015100003.dat", "placings", 0644);
  Put(memory, data / "RA20180101NEW.dat", "races", 0444);
  const MemoryFileSystem::Image saved = memory.Save();
  // MakeFolders also made the folders on the way, so /volq and /volq/data are in the image.
  EXPECT_EQ(saved.folders, (std::set<std::string>{"/volq", "/volq/data", "/volq/data/KYOSOBA"}));
  EXPECT_EQ(saved.files.at("/volq/data/RA20180101NEW.dat").bytes(), "races");
  EXPECT_EQ(saved.files.at("/volq/data/RA20180101NEW.dat").mode, 0444u);

  // Everything from here to Load changes the state after the save: a new folder, a rewritten file
  // and a new file. Load must undo all of it.
  memory.MakeFolders(data / "OPTION1N");
  Put(memory, data / "KYOSOBA" / "2015100003.dat", "other", 0644);
  Put(memory, data / "OPTION1N" / "KYOSOBA.dat", "summary", 0644);
  memory.Load(saved);
  // File equality holds on shared content or on equal bytes, so an image loaded without copying
  // compares equal.
  EXPECT_EQ(memory.Save(), saved);
  EXPECT_EQ(Whole(memory, data / "KYOSOBA" / "2015100003.dat"), "0 placings");
  // OPTION1N, made after the save, is gone from the listing.
  EXPECT_EQ(Listed(memory, data), "0 KYOSOBA RA20180101NEW.dat");
  EXPECT_EQ(memory.Peek(data / "OPTION1N" / "KYOSOBA.dat"), nullptr);

  // A file rewritten in place is told apart from itself before, as a step
  // tells which outputs it changed.
  EntryInfo before, after;
  memory.Stat(data / "KYOSOBA" / "2015100003.dat", before);
  // Same length as "placings", so the in-place write alone gives exactly PLACINGS.
  Put(memory, data / "KYOSOBA" / "2015100003.dat", "PLACINGS", 0644);
  memory.Stat(data / "KYOSOBA" / "2015100003.dat", after);
  EXPECT_EQ(after.inode, before.inode);
  // The inode stays the same while the change time moves, which is how a rewrite in place is told
  // apart.
  EXPECT_NE(after.changed_ns, before.changed_ns);
}

// Writes `bytes` to file p from its first byte and cuts it to them; syncs
// it before closing when `sync` says.
void Rewrite(FileSystem& files, const fs::path& p, std::string_view bytes, bool sync,
             WriteMode mode = WriteMode::InPlace) {
  OpenedFile f;
  // ASSERT returns from this void helper, skipping the write when the open fails.
  ASSERT_EQ(files.OpenForWriting(p, mode, f), 0) << p;
  EXPECT_EQ(files.Write(f.handle, bytes), 0);
  // Cuts longer old bytes: "new" written over "rewritten" leaves "new" and not "newritten".
  EXPECT_EQ(files.Truncate(f.handle, bytes.size()), 0);
  if (sync) {
    EXPECT_EQ(files.Sync(f.handle), 0);
  }
  EXPECT_EQ(files.Close(f.handle), 0);
}

// What a power cut leaves of a data directory that held a.dat ("old") in
// its root and the folder SUB, all on disk, after the calls of a case: each
// of the files the cases touch, as "NAME=BYTES" or "NAME gone".
struct CutCase {
  const char* name;
  std::function<void(FileSystem&, const fs::path& data)> calls;
  const char* after_cut;
  // The files that the system wrote out though not synced (none: "").
  const char* written_out = "";
};

TEST(MemoryFileSystemTest, APowerCutKeepsWhatTheSyncsPutOnDisk) {
  const fs::path d = "/volq/data";
  const fs::path temporary = d / "a.dat.1-0.partial";
  const CutCase cases[] = {
      {"nothing changed", [](FileSystem&, const fs::path&) {}, "a.dat=old"},
      {"a new file never synced is gone",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "new.dat", "x", false);
         // Syncing SUB puts none of the root's entries on disk, so new.dat's entry is not there.
         EXPECT_EQ(f.SyncFolder(d / "SUB"), 0);
       },
       "a.dat=old"},
      {"a new file synced in a folder not synced is gone",
       [](FileSystem& f, const fs::path& d) { Rewrite(f, d / "new.dat", "x", true); }, "a.dat=old"},
      {"a new file in a synced folder, its bytes never synced, is empty",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "new.dat", "x", false);
         // The entry is on disk but the bytes never were, so the name survives empty.
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       "a.dat=old new.dat="},
      {"a new file synced, then its folder",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "new.dat", "x", true);
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       "a.dat=old new.dat=x"},
      {"a folder's sync puts only its own entries on disk",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "SUB" / "x.dat", "x", true);
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       "a.dat=old"},
      {"a file rewritten in place goes back to its last synced bytes",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "a.dat", "first", true);
         // This is not synced, so the bytes go back to "first", which the Truncate had cut away in
         // the live file.
         Rewrite(f, d / "a.dat", "second, longer", false);
       },
       "a.dat=first"},
      {"a file rewritten in place and synced through a reader",
       [](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "a.dat", "new", false);
         OpenedFile r;
         EXPECT_EQ(f.OpenForReading(d / "a.dat", r), 0);
         // A sync is per file, through any handle, so a reader's Sync puts "new" on disk.
         EXPECT_EQ(f.Sync(r.handle), 0);
         EXPECT_EQ(f.Close(r.handle), 0);
       },
       "a.dat=new"},
      {"a replacement whose folder was not synced is undone",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, temporary, "new", true, WriteMode::Temporary);
         // The temporary's bytes are synced, but the root was not synced after the rename, so
         // a.dat still names the old file on disk.
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
       },
       "a.dat=old"},
      {"a replacement synced, its folder too",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, temporary, "new", true, WriteMode::Temporary);
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       "a.dat=new"},
      {"a replacement put on disk with its bytes never synced leaves the name empty",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, temporary, "new", false, WriteMode::Temporary);
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
         // The rename's entry is on disk but the temporary's bytes never were, so a.dat is empty.
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       "a.dat="},
      {"a name replaced and not synced holds its former file's synced bytes",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "a.dat", "rewritten", false);
         Rewrite(f, temporary, "new", true, WriteMode::Temporary);
         EXPECT_EQ(f.SyncFolder(d), 0);
         // The root's sync put both names on disk: a.dat with its file, whose synced bytes are
         // still "old" from the load, and the temporary with "new". The later Replace is not
         // synced, so both names remain.
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
       },
       "a.dat=old a.dat.1-0.partial=new"},
      {"a deletion not synced is undone",
       [](FileSystem& f, const fs::path& d) { EXPECT_EQ(f.Delete(d / "a.dat"), 0); }, "a.dat=old"},
      {"a deletion synced",
       [](FileSystem& f, const fs::path& d) {
         EXPECT_EQ(f.Delete(d / "a.dat"), 0);
         EXPECT_EQ(f.SyncFolder(d), 0);
       },
       ""},
      {"a sync of the file system puts every file and folder on disk",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "SUB" / "x.dat", "x", false);
         Rewrite(f, temporary, "new", false, WriteMode::Temporary);
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
         Rewrite(f, d / "new.dat", "n", false);
         // Given SUB, yet every file and entry goes on disk. The rewrite after it is not synced,
         // so new.dat keeps "n".
         EXPECT_EQ(f.SyncFileSystem(d / "SUB"), 0);
         Rewrite(f, d / "new.dat", "after", false);
       },
       "SUB/x.dat=x a.dat=new new.dat=n"},
      {"files written out though not synced are kept as the calls left them",
       [&temporary](FileSystem& f, const fs::path& d) {
         Rewrite(f, d / "SUB" / "x.dat", "x", false);
         Rewrite(f, temporary, "new", false, WriteMode::Temporary);
         // a.dat is not listed as written out, so its name goes back to "old". The temporary's
         // name is gone after the Replace and does not come back.
         EXPECT_EQ(f.Replace(temporary, d / "a.dat"), 0);
       },
       "SUB/x.dat=x a.dat=old", "SUB/x.dat a.dat.1-0.partial"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem memory;
    memory.MakeFolders(d / "SUB");
    Rewrite(memory, d / "a.dat", "old", false);
    // a.dat was written unsynced, and loading its own save makes it and SUB's entry all on disk.
    memory.Load(memory.Save());  // a loaded image is all on disk
    c.calls(memory, d);
    OpenedFile left_open;
    // A handle open at the cut: it must be gone afterwards, and open.dat, never synced in SUB,
    // must be absent from the state.
    ASSERT_EQ(memory.OpenForWriting(d / "SUB" / "open.dat", WriteMode::Append, left_open), 0);
    // Padded with spaces so a path matches only whole: " a.dat " is not found inside "
    // a.dat.1-0.partial ".
    const std::string written_out = std::string(" ") + c.written_out + " ";
    memory.PowerCut([&](const std::string& path) {
      return written_out.find(" " + fs::path(path).lexically_relative(d).string() + " ") !=
             std::string::npos;
    });
    EXPECT_EQ(memory.open_handles(), 0u);
    std::string state;
    // Save's map is ordered by full path, so "SUB/x.dat" comes before "a.dat" ('S' sorts before
    // 'a').
    for (const auto& [path, file] : memory.Save().files)
      state += (state.empty() ? "" : " ") + fs::path(path).lexically_relative(d).string() + "=" +
               file.bytes();
    EXPECT_EQ(state, c.after_cut);
    // What is left is on disk: a second cut changes nothing.
    const MemoryFileSystem::Image cut = memory.Save();
    // All that a cut leaves is on disk, so a second cut must give an equal image.
    memory.PowerCut();
    EXPECT_EQ(memory.Save(), cut);
  }
}

}  // namespace
}  // namespace volq
