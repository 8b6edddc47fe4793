/*
 * Simulates a file system in memory and tracks what would survive a power cut. Live state is
 * folders_ (folder keys) and files_ (key to a shared Node); on_disk_ maps the names whose
 * directory entries are durable to those same Nodes, and each Node's synced points at the contents
 * its last Sync made durable. Paths become string keys through Key and are classified by Look
 * before any operation; the entry points lock mutex_ and the helpers run under it. Contents are
 * shared copy-on-write through Bytes, so synced snapshots and saved Images stay fixed while writes
 * go on, and PowerCut rebuilds the live state from on_disk_ and synced.
 */
#include "platform/fs/memory_file_system.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

namespace volq {

namespace fs = std::filesystem;

MemoryFileSystem::MemoryFileSystem() {
  // The process's umask, read the only way there is: set and put back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // With a umask of 022 this gives 0644; files created by OpenForWriting take this mode.
  create_mode_ = 0666 & ~static_cast<unsigned>(mask);
}

// Turns a path into the key used by files_, folders_ and on_disk_, or returns false for any path
// with a '..' part. Examples: "/a/b" is kept as is, "a//b" becomes "a/b", "/a/b/" becomes "/a/b",
// and "/" stays "/" because trailing slashes are cut only after the first character.
bool MemoryFileSystem::Key(const fs::path& p, std::string& key) {
  const std::string& s = p.native();
  // A path as DataDir builds it is normal already: only one with an empty,
  // "." or ".." part goes the long way.
  bool plain = !s.empty() && s != "." && s.back() != '/';
  for (size_t at = 0; plain && at < s.size();) {
    size_t end = s.find('/', at);
    if (end == std::string::npos) end = s.size();
    const std::string_view part(s.data() + at, end - at);
    // A leading empty part is the root of an absolute path; an empty part anywhere else means a
    // doubled slash.
    plain = (at == 0 && part.empty()) || (!part.empty() && part != "." && part != "..");
    at = end + 1;
  }
  if (plain) {
    key = s;
    return true;
  }
  for (const fs::path& part : p) {
    // '..' is refused rather than resolved, so "/a/../b" yields false.
    if (part == "..") return false;
  }
  key = p.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return true;
}

// Copy-on-write: the string is copied only when something else also holds it, such as a synced
// snapshot, a saved Image or another Node loaded from the same Image, so those keep their contents
// while this Node changes.
std::string& MemoryFileSystem::Bytes(Node& n) {
  if (n.bytes.use_count() > 1) n.bytes = std::make_shared<std::string>(*n.bytes);
  return *n.bytes;
}

// Classifies a key against the live maps. For "/a/b/c": if "/a/b" is a folder the result is
// Missing (a free name in an existing folder); if "/a/b" is a file, FileOnTheWay; if "/a/b" is
// absent but "/a" is a folder, NoFolder.
MemoryFileSystem::Where MemoryFileSystem::Look(const std::string& key) const {
  if (folders_.count(key)) return Where::Folder;
  if (files_.count(key)) return Where::File;
  // The nearest entry on the way decides: the folder of the name, so the
  // name is free; a folder further up, so a folder is missing; a file, so
  // the way is blocked.
  bool parent = true;
  for (std::string up = key;; parent = false) {
    const size_t slash = up.rfind('/');
    if (slash == std::string::npos) return Where::NoFolder;
    // Going up from "/a" gives "/", not an empty string; a relative key stops at the check above
    // once no slash is left.
    up.resize(slash == 0 ? 1 : slash);
    if (folders_.count(up)) return parent ? Where::Missing : Where::NoFolder;
    if (files_.count(up)) return Where::FileOnTheWay;
    // Once the root has been checked there is nothing higher to try.
    if (slash == 0) return Where::NoFolder;
  }
}

// Inodes come from a counter, so every Node, including those made by Load, gets a number not used
// before.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::NewNode(unsigned mode) {
  auto n = std::make_shared<Node>(Node{std::make_shared<std::string>(), mode, next_inode_++, 0});
  Touch(*n);
  return n;
}

// Adds the key and each ancestor to folders_: for "/a/b" that is "/a" and "/a/b". The root is
// inserted only when the key is "/" itself. A path Key rejects is ignored.
void MemoryFileSystem::MakeFolders(const fs::path& p) {
  std::lock_guard lock(mutex_);
  std::string key;
  if (!Key(p, key)) return;
  for (size_t at = 0; at != std::string::npos;) {
    at = key.find('/', at + 1);
    const std::string part = key.substr(0, at);
    if (!part.empty()) folders_.insert(part);
  }
}

// Shares the content strings with the Nodes instead of copying them; later writes copy through
// Bytes, so the Image stays as saved.
MemoryFileSystem::Image MemoryFileSystem::Save() const {
  std::lock_guard lock(mutex_);
  Image image;
  image.folders = folders_;
  for (const auto& [key, node] : files_) {
    image.files.emplace_hint(image.files.end(), key, File{node->bytes, node->mode});
  }
  return image;
}

void MemoryFileSystem::Load(const Image& image) {
  std::lock_guard lock(mutex_);
  LoadLocked(image);
}

// Callers hold mutex_. Nodes are rebuilt with fresh inodes and on_disk_ shares them, so the loaded
// state counts as fully durable: every file is synced to its loaded contents and every name is on
// disk.
void MemoryFileSystem::LoadLocked(const Image& image) {
  folders_ = image.folders;
  files_.clear();
  for (const auto& [key, file] : image.files) {
    std::shared_ptr<Node> n = NewNode(file.mode);
    // Shared until written: Bytes() copies them first.
    n->bytes = std::const_pointer_cast<std::string>(file.content);
    n->synced = file.content;
    files_.emplace_hint(files_.end(), key, std::move(n));
  }
  on_disk_ = files_;
}

// Builds the tree a power cut would leave, changing nothing. Folders survive as they are. For each
// name, written_out(key) true keeps its live contents; otherwise the name survives only if
// on_disk_ has it, with the contents its last Sync recorded, or empty if it was never synced.
MemoryFileSystem::Image MemoryFileSystem::AfterPowerCut(const WrittenOut& written_out) const {
  std::lock_guard lock(mutex_);
  static const auto kEmpty = std::make_shared<const std::string>();
  Image image;
  image.folders = folders_;
  auto live = files_.begin();
  auto disk = on_disk_.begin();
  // Every name that is or was on disk, in order.
  while (live != files_.end() || disk != on_disk_.end()) {
    // A merge walk over the two sorted maps: take the smaller key and advance each iterator that
    // holds it, so a name in both maps is visited once.
    const bool from_live =
        disk == on_disk_.end() || (live != files_.end() && live->first <= disk->first);
    const std::string& key = from_live ? live->first : disk->first;
    const auto now = live != files_.end() && live->first == key ? live++ : files_.end();
    const auto then = disk != on_disk_.end() && disk->first == key ? disk++ : on_disk_.end();
    // When written_out says yes, a name that is no longer live is dropped even if on_disk_ still
    // has it.
    if (written_out && written_out(key)) {
      if (now != files_.end())
        image.files.emplace_hint(image.files.end(), key,
                                 File{now->second->bytes, now->second->mode});
    } else if (then != on_disk_.end()) {
      const Node& n = *then->second;
      image.files.emplace_hint(image.files.end(), key, File{n.synced ? n.synced : kEmpty, n.mode});
    }
  }
  return image;
}

void MemoryFileSystem::PowerCut(const WrittenOut& written_out) {
  // AfterPowerCut takes mutex_ itself, so it runs before the lock here. Open handles are dropped,
  // and every file comes back as a new Node with a new inode.
  const Image image = AfterPowerCut(written_out);
  std::lock_guard lock(mutex_);
  handles_.clear();
  LoadLocked(image);
}

const std::string* MemoryFileSystem::Peek(const fs::path& p) const {
  std::lock_guard lock(mutex_);
  std::string key;
  if (!Key(p, key)) return nullptr;
  auto it = files_.find(key);
  return it == files_.end() ? nullptr : it->second->bytes.get();
}

// Shows what a power cut would keep under this name when it is not written out: null when the name
// has no durable entry, the empty string when its Node was never synced.
const std::string* MemoryFileSystem::PeekOnDisk(const fs::path& p) const {
  static const std::string kEmpty;
  std::lock_guard lock(mutex_);
  std::string key;
  if (!Key(p, key)) return nullptr;
  auto it = on_disk_.find(key);
  if (it == on_disk_.end()) return nullptr;
  return it->second->synced ? it->second->synced.get() : &kEmpty;
}

size_t MemoryFileSystem::open_handles() const {
  std::lock_guard lock(mutex_);
  return handles_.size();
}

// Gives EINVAL for a rejected path, EISDIR for a folder and ENOENT otherwise; key_out receives the
// key even when the lookup fails.
int MemoryFileSystem::Find(const fs::path& p, std::shared_ptr<Node>& out,
                           std::string* key_out) const {
  std::string key;
  if (!Key(p, key)) return EINVAL;
  if (key_out) *key_out = key;
  switch (Look(key)) {
    case Where::File:
      out = files_.at(key);
      return 0;
    case Where::Folder:
      return EISDIR;
    case Where::FileOnTheWay:  // no folder there: missing, as on disk
    case Where::Missing:
    case Where::NoFolder:
      break;
  }
  return ENOENT;
}

// out is set only for an existing file; a free name in an existing folder leaves it null with 0,
// which tells the caller to create the file.
int MemoryFileSystem::Writable(const std::string& key, std::shared_ptr<Node>& out) const {
  out = nullptr;
  switch (Look(key)) {
    case Where::Folder:
      return EISDIR;
    case Where::File:
      out = files_.at(key);
      // The data directory's rule: a file without write permission for its
      // owner is read-only, whoever writes it.
      return out->mode & S_IWUSR ? 0 : EACCES;
    case Where::FileOnTheWay:  // no folder there: missing, as on disk
    case Where::NoFolder:
      return ENOENT;
    case Where::Missing:
      break;
  }
  return 0;
}

MemoryFileSystem::Handle* MemoryFileSystem::HandleOf(int handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::ReadWhole(const fs::path& p, std::string& out) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> n;
  if (const int err = Find(p, n)) return err;
  out = *n->bytes;
  return 0;
}

int MemoryFileSystem::MapForReading(const fs::path& p, MappedFile& out) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> n;
  if (const int err = Find(p, n)) return err;
  // mmap cannot map zero bytes, so an empty file is adopted as a null, zero-length mapping.
  if (n->bytes->empty()) {
    out.Adopt(nullptr, 0);
    return 0;
  }
  // A private copy in a mapping of its own, which MappedFile unmaps.
  const size_t size = n->bytes->size();
  void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return ENOMEM;
  std::memcpy(m, n->bytes->data(), size);
  ::mprotect(m, size, PROT_READ);
  out.Adopt(static_cast<const char*>(m), size);
  return 0;
}

int MemoryFileSystem::OpenForReading(const fs::path& p, OpenedFile& out) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> n;
  if (const int err = Find(p, n)) return err;
  const int handle = next_handle_++;
  // The size is the length at open; the handle starts at offset 0 and sees later writes through
  // the shared Node.
  out = OpenedFile{handle, n->bytes->size()};
  handles_[handle] = Handle{std::move(n), 0, true, false, false};
  return 0;
}

int MemoryFileSystem::OpenForWriting(const fs::path& p, WriteMode mode, OpenedFile& out) {
  std::lock_guard lock(mutex_);
  std::string key;
  if (!Key(p, key)) return EINVAL;
  std::shared_ptr<Node> n;
  const Where where = Look(key);
  // Temporary and Fresh must create the name, so an existing file or folder there gives EEXIST.
  const bool made_new = mode == WriteMode::Temporary || mode == WriteMode::Fresh;
  if (made_new && (where == Where::File || where == Where::Folder)) {
    return EEXIST;
  }
  if (const int err = Writable(key, n)) return err;
  // A new file enters files_ but not on_disk_, so a power cut loses it until its folder is synced.
  if (!n) {
    n = NewNode(create_mode_);
    files_.emplace(key, n);
  }
  const int handle = next_handle_++;
  // Other modes keep an existing file's contents and report its current length.
  out = OpenedFile{handle, made_new ? 0 : n->bytes->size()};
  // Every handle opened here writes; only ReadWrite and Fresh can also read, and Append sends each
  // Write to the end.
  handles_[handle] =
      Handle{std::move(n), 0, mode == WriteMode::ReadWrite || mode == WriteMode::Fresh, true,
             mode == WriteMode::Append};
  return 0;
}

int MemoryFileSystem::Read(int handle, char* buf, size_t size, size_t& got) {
  std::lock_guard lock(mutex_);
  got = 0;
  Handle* h = HandleOf(handle);
  if (!h || !h->reads) return EBADF;
  const std::string& bytes = *h->node->bytes;
  // At or past the end, got stays 0 and the call still succeeds, as at end of file.
  if (h->at < bytes.size()) {
    got = std::min<size_t>(size, bytes.size() - h->at);
    std::memcpy(buf, bytes.data() + h->at, got);
    h->at += got;
  }
  return 0;
}

int MemoryFileSystem::Write(int handle, std::string_view bytes, size_t* written) {
  std::lock_guard lock(mutex_);
  if (written) *written = 0;
  Handle* h = HandleOf(handle);
  if (!h || !h->writes) return EBADF;
  std::string& to = Bytes(*h->node);
  if (h->appends) h->at = to.size();
  // Writing past the end fills the gap with zero bytes first.
  if (to.size() < h->at) to.resize(h->at, '\0');
  // Overwrites what is there and extends past it: "abcdef" with at 4 and "XYZ" replaces 2 bytes to
  // give "abcdXYZ", and at becomes 7.
  to.replace(h->at, std::min<size_t>(bytes.size(), to.size() - h->at), bytes);
  h->at += bytes.size();
  Touch(*h->node);
  if (written) *written = bytes.size();
  return 0;
}

// Like Write at a given offset, but the handle's own offset stays unchanged.
int MemoryFileSystem::WriteAt(int handle, std::uint64_t offset, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  Handle* h = HandleOf(handle);
  if (!h || !h->writes) return EBADF;
  std::string& to = Bytes(*h->node);
  // As pwrite on this system: a file opened for appending takes it at its end.
  if (h->appends) offset = to.size();
  if (to.size() < offset) to.resize(offset, '\0');
  to.replace(offset, std::min<size_t>(bytes.size(), to.size() - offset), bytes);
  Touch(*h->node);
  return 0;
}

int MemoryFileSystem::Truncate(int handle, std::uint64_t size) {
  std::lock_guard lock(mutex_);
  Handle* h = HandleOf(handle);
  if (!h) return EBADF;
  // A handle opened only for reading gets EINVAL.
  if (!h->writes) return EINVAL;
  Bytes(*h->node).resize(size, '\0');
  Touch(*h->node);
  return 0;
}

int MemoryFileSystem::SetMode(int handle, unsigned mode) {
  std::lock_guard lock(mutex_);
  Handle* h = HandleOf(handle);
  if (!h) return EBADF;
  // Any open handle may change the mode, read-only ones too; only permission and special bits are
  // kept. Clearing S_IWUSR makes Writable, Replace and Delete refuse the file.
  h->node->mode = mode & 07777;
  Touch(*h->node);
  return 0;
}

int MemoryFileSystem::Close(int handle) {
  std::lock_guard lock(mutex_);
  return handles_.erase(handle) ? 0 : EBADF;
}

int MemoryFileSystem::Sync(int handle) {
  std::lock_guard lock(mutex_);
  Handle* h = HandleOf(handle);
  if (!h) return EBADF;
  // Marks the current contents durable by sharing the string; the next write copies it in Bytes,
  // so synced keeps this version. The name itself becomes durable only through SyncFolder or
  // SyncFileSystem.
  h->node->synced = h->node->bytes;
  return 0;
}

// Makes the entries directly inside a folder durable: on_disk_ drops its children of that folder
// and takes the live ones, so creations, renames and deletions there survive a power cut. Contents
// are not synced. For "/a" the prefix is "/a/"; "/a/x" matches, "/a/b/x" does not.
void MemoryFileSystem::SyncEntries(const std::string& key) {
  const std::string prefix = key == "/" ? key : key + "/";
  auto inside = [&](const std::string& k) {
    return k.starts_with(prefix) && k.find('/', prefix.size()) == std::string::npos;
  };
  // Keys with the prefix sort together from lower_bound, so each loop stops at the first key
  // outside it.
  for (auto it = on_disk_.lower_bound(prefix);
       it != on_disk_.end() && it->first.starts_with(prefix);)
    it = inside(it->first) ? on_disk_.erase(it) : std::next(it);
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix);
       ++it) {
    if (inside(it->first)) on_disk_[it->first] = it->second;
  }
}

int MemoryFileSystem::FolderError(const fs::path& p, std::string& key) const {
  if (!Key(p, key)) return EINVAL;
  switch (Look(key)) {
    case Where::Folder:
      return 0;
    case Where::File:
    case Where::FileOnTheWay:
      return ENOTDIR;
    case Where::Missing:
    case Where::NoFolder:
      break;
  }
  return ENOENT;
}

int MemoryFileSystem::SyncFolder(const fs::path& p) {
  std::lock_guard lock(mutex_);
  std::string key;
  if (const int err = FolderError(p, key)) return err;
  SyncEntries(key);
  return 0;
}

// Every Node's contents and every entry become durable at once, whichever folder p names.
int MemoryFileSystem::SyncFileSystem(const fs::path& p) {
  std::lock_guard lock(mutex_);
  std::string key;
  if (const int err = FolderError(p, key)) return err;
  // One file system in memory: all of it.
  for (auto& [name, node] : files_) node->synced = node->bytes;
  on_disk_ = files_;
  return 0;
}

// Checks run in order: both paths, then the target (EISDIR, EACCES for a read-only file, ENOENT
// without its folder), then the source. The Node moves with its inode, contents and synced state;
// a file already at the target leaves files_ but stays in on_disk_ until that folder is synced.
int MemoryFileSystem::Replace(const fs::path& from, const fs::path& to) {
  std::lock_guard lock(mutex_);
  std::string from_key, to_key;
  if (!Key(from, from_key) || !Key(to, to_key)) return EINVAL;
  std::shared_ptr<Node> former;
  if (const int err = Writable(to_key, former)) return err;
  auto it = files_.find(from_key);
  if (it == files_.end()) return folders_.count(from_key) ? EISDIR : ENOENT;
  // Renaming a file onto itself succeeds and changes nothing.
  if (from_key == to_key) return 0;
  std::shared_ptr<Node> n = std::move(it->second);
  files_.erase(it);
  Touch(*n);
  files_[to_key] = std::move(n);
  return 0;
}

int MemoryFileSystem::Delete(const fs::path& p) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> n;
  std::string key;
  if (const int err = Find(p, n, &key)) return err;
  // Deleting needs the owner write bit on the file itself; the name stays in on_disk_ until its
  // folder is synced.
  if (!(n->mode & S_IWUSR)) return EACCES;
  files_.erase(key);
  return 0;
}

int MemoryFileSystem::List(const fs::path& p, std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  std::string key;
  if (const int err = FolderError(p, key)) return err;
  names.clear();
  // Folder names come first, then file names, each group in key order.
  const std::string prefix = key == "/" ? key : key + "/";
  // Names right inside the folder: no '/' after the prefix, no leading dot.
  auto add = [&](const std::string& k) {
    const std::string_view name = std::string_view(k).substr(prefix.size());
    if (!name.empty() && name.find('/') == std::string_view::npos && name.front() != '.') {
      names.emplace_back(name);
    }
  };
  for (auto it = folders_.lower_bound(prefix); it != folders_.end() && it->starts_with(prefix);
       ++it) {
    add(*it);
  }
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix);
       ++it) {
    add(it->first);
  }
  return 0;
}

int MemoryFileSystem::Stat(const fs::path& p, EntryInfo& info) {
  std::lock_guard lock(mutex_);
  // Any case but a folder or a file returns 0 with info left as reset here, so absence is not an
  // error.
  info = EntryInfo{};
  std::string key;
  if (!Key(p, key)) return EINVAL;
  switch (Look(key)) {
    case Where::Folder:
      info.kind = EntryKind::Folder;
      // Folders carry no mode of their own, so each reports 0755.
      info.mode = 0755;
      return 0;
    case Where::File: {
      const Node& n = *files_.at(key);
      info.kind = EntryKind::File;
      info.size = n.bytes->size();
      info.mode = n.mode;
      info.inode = n.inode;
      info.changed_ns = n.changed;
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace volq
