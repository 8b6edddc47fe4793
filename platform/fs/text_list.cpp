#include "platform/fs/text_list.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "platform/fs/data_dir.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/file_system.h"
#include "platform/fs/number_text.h"
#include "platform/fs/record_file.h"

namespace volq {

void TextListText::Separator() {
  if (!first_) buf_ += ',';
  first_ = false;
}

TextListText& TextListText::String(std::string_view s) {
  Separator();
  buf_ += '"';
  buf_ += s;
  buf_ += '"';
  return *this;
}

TextListText& TextListText::Number(int64_t n) {
  Separator();
  buf_ += std::to_string(n);
  return *this;
}

TextListText& TextListText::Raw(std::string_view item) {
  Separator();
  buf_ += item;
  return *this;
}

void TextListText::EndLine() {
  buf_ += "\r\n";
  first_ = true;
}

void TextListText::Line(std::string_view bytes) {
  buf_ += bytes;
  EndLine();
}

void TextListText::Bytes(std::string_view bytes) {
  buf_ += bytes;
  first_ = true;
}

std::string TextListText::Take() {
  std::string out;
  out.swap(buf_);
  first_ = true;
  return out;
}

TextListWriter::TextListWriter(const std::filesystem::path& path)
    : file_(std::make_unique<ReplacedFile>(path)),
      path_(path),
      flush_at_(std::min(size_t{1} << 16, FilesAt(path).WriteBufferSize())) {
  text_.Reserve(flush_at_);
}

TextListWriter& TextListWriter::String(std::string_view s) {
  text_.String(s);
  return *this;
}

TextListWriter& TextListWriter::Number(int64_t n) {
  text_.Number(n);
  return *this;
}

TextListWriter& TextListWriter::Raw(std::string_view item) {
  text_.Raw(item);
  return *this;
}

void TextListWriter::EndLine() {
  text_.EndLine();
  FlushIfFull();
}

void TextListWriter::Line(std::string_view bytes) {
  text_.Line(bytes);
  FlushIfFull();
}

void TextListWriter::Bytes(std::string_view bytes) {
  text_.Bytes(bytes);
  FlushIfFull();
}

void TextListWriter::FlushIfFull() {
  if (text_.size() < flush_at_) return;
  if (!file_) FailFile("write to closed", path_, 0);
  file_->Write(text_.Take());
  text_.Reserve(flush_at_);
}

void TextListWriter::Close() {
  if (!file_) return;
  // Closed once, whatever happens: a failed write drops the replacement.
  std::unique_ptr<ReplacedFile> file = std::move(file_);
  file->Write(text_.Take());
  file->Commit();
}

TextListReader::TextListReader(const std::filesystem::path& path) {
  error_ = FilesAt(path).ReadWhole(path, data_);
  if (error_ != 0) data_.clear();
}

std::string TextListReader::Next() { return std::string(NextView()); }

std::string_view TextListReader::NextView() {
  if (Eof()) FailFile("read past the end of a list");
  return NextListItem(data_, pos_);
}

std::string_view NextListItem(std::string_view data, size_t& pos) {
  // Blanks before an item are not part of it. A line end right here ends an
  // empty item, as a blank line or a comma at the end of a line gives one.
  while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t')) ++pos;
  std::string_view item;
  if (pos < data.size() && data[pos] == '"') {
    size_t end = data.find('"', pos + 1);
    if (end == std::string_view::npos) end = data.size();
    item = data.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    while (pos < data.size() && data[pos] == ' ') ++pos;
  } else {
    size_t end = pos;
    while (end < data.size() && data[end] != ',' && data[end] != '\r' && data[end] != '\n') {
      ++end;
    }
    item = data.substr(pos, end - pos);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    pos = end;
  }
  if (pos < data.size() && data[pos] == ',') {
    ++pos;
  } else {
    // End of the line: consume it so that the end is reached after the last item.
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
  }
  return item;
}

namespace {

// The bytes of a text list's structure among 64 bytes: bit i set where
// byte i is one.
struct ListBytes {
  uint64_t quotes, commas, crs, lfs;
};

ListBytes Classify(const char* p) {
  ListBytes b{};
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','), cr = _mm_set1_epi8('\r'),
                lf = _mm_set1_epi8('\n');
  auto bits = [](__m128i v, __m128i c) {
    return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))));
  };
  // Asked for well ahead: the list is read once, straight from memory.
  _mm_prefetch(p + 1024, _MM_HINT_T0);
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    b.quotes |= bits(v, quote) << (16 * i);
    b.commas |= bits(v, comma) << (16 * i);
    b.crs |= bits(v, cr) << (16 * i);
    b.lfs |= bits(v, lf) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == '"') b.quotes |= bit;
    if (p[i] == ',') b.commas |= bit;
    if (p[i] == '\r') b.crs |= bit;
    if (p[i] == '\n') b.lfs |= bit;
  }
#endif
  return b;
}

// Bit i set where an odd number of the bits 0 to i of x are set.
uint64_t PrefixXor(uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

// The count of a list in which every item is quoted and every byte outside
// the quotes is a comma or a line end, each quote opening right after one of
// them (or at the start): then each comma and each line end (CR LF as one)
// ends one item, and a last item without its end is one more. Any other list
// is counted item by item.
//
// A part of such a list, from a block's start on, given whether a quote is
// open where it begins.
struct QuotedPart {
  bool fits = false;  // the part is of that form
  int64_t ends = 0;   // items ended in it
  bool open_at_end = false;
  bool last_is_quote = false;
};

QuotedPart CountQuotedPart(std::string_view data, size_t from, size_t to, bool inside) {
  QuotedPart part;
  // What the byte before the part tells, in a list of that form.
  const char before = from == 0 ? ',' : data[from - 1];
  bool after_end = from == 0 || (!inside && (before == ',' || before == '\r' || before == '\n'));
  bool after_cr = from > 0 && !inside && before == '\r';
  bool last_is_quote = false;
  char block[64];
  for (size_t at = from; at < to; at += 64) {
    const size_t n = std::min<size_t>(64, to - at);
    const char* p = data.data() + at;
    if (n < 64) {
      std::memset(block, 0, sizeof block);
      std::memcpy(block, p, n);
      p = block;
    }
    const uint64_t valid = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    const ListBytes b = Classify(p);
    // Bit i set from an opening quote up to the byte before its closing one.
    const uint64_t quoted = PrefixXor(b.quotes) ^ (inside ? ~uint64_t{0} : 0);
    const uint64_t outside = valid & ~quoted & ~b.quotes;
    const uint64_t cr = b.crs & outside;
    const uint64_t item_ends = (b.commas & outside) | cr | (b.lfs & outside);
    const uint64_t opening = b.quotes & quoted;
    if ((outside & ~item_ends) != 0 || (opening & ~((item_ends << 1) | (after_end ? 1 : 0))) != 0) {
      return part;
    }
    // The LF of a CR LF ends no item of its own.
    const uint64_t paired_lf = b.lfs & ((cr << 1) | (after_cr ? 1 : 0));
    part.ends += std::popcount(item_ends & ~paired_lf);
    const uint64_t last = uint64_t{1} << (n - 1);
    inside = (quoted & last) != 0;
    after_end = (item_ends & last) != 0;
    after_cr = (cr & last) != 0;
    last_is_quote = (b.quotes & last) != 0;
  }
  part.fits = true;
  part.open_at_end = inside;
  part.last_is_quote = last_is_quote;
  return part;
}

// A list of that form counted in parts side by side: a 185 MB dam-line list
// takes as long as reading it from memory, which one core does at a fraction
// of the speed of several. Each part guesses whether a quote is open where it
// begins (no, then yes); a guess that the part before does not bear out is
// counted again with what it leaves.
std::optional<int64_t> CountQuotedItems(std::string_view data) {
  constexpr size_t kLeastPart = size_t{8} << 20;
  const size_t parts = std::clamp<size_t>(data.size() / kLeastPart, 1,
                                          std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  // Part starts on a block's bounds.
  std::vector<size_t> starts;
  for (size_t i = 0; i < parts; ++i) starts.push_back(data.size() / parts * i / 64 * 64);
  starts.push_back(data.size());
  std::vector<QuotedPart> counted(parts);
  std::vector<bool> guessed_open(parts, false);
  auto count = [&](size_t i) {
    counted[i] = CountQuotedPart(data, starts[i], starts[i + 1], false);
    if (!counted[i].fits && i > 0) {
      guessed_open[i] = true;
      counted[i] = CountQuotedPart(data, starts[i], starts[i + 1], true);
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < parts; ++i) threads.emplace_back(count, i);
  count(0);
  for (std::thread& t : threads) t.join();
  int64_t ends = 0;
  bool open = false;
  bool last_is_quote = false;
  for (size_t i = 0; i < parts; ++i) {
    if (starts[i] == starts[i + 1]) continue;
    if (guessed_open[i] != open) {
      counted[i] = CountQuotedPart(data, starts[i], starts[i + 1], open);
    }
    if (!counted[i].fits) return std::nullopt;
    ends += counted[i].ends;
    open = counted[i].open_at_end;
    last_is_quote = counted[i].last_is_quote;
  }
  if (open) return std::nullopt;
  return ends + (last_is_quote ? 1 : 0);
}

}  // namespace

int64_t CountListItems(std::string_view list) {
  if (const std::optional<int64_t> n = CountQuotedItems(list)) return *n;
  int64_t n = 0;
  for (size_t pos = 0; pos < list.size(); ++n) NextListItem(list, pos);
  return n;
}

int64_t TextListReader::NextNumber() { return ToNumber(Next()); }

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::string data = ReadWholeFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') {
      lines.emplace_back(data, start, i - start);
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < data.size()) lines.emplace_back(data, start, data.size() - start);
  return lines;
}

std::vector<std::string> ReadListItems(const std::filesystem::path& path, bool* found) {
  TextListReader r(path);
  if (found) *found = r.ok();
  std::vector<std::string> items;
  while (!r.Eof()) items.push_back(r.Next());
  return items;
}

int64_t ToNumber(std::string_view s) {
  NumberText n;
  if (!ScanNumber(s, n) || n.point) FailConversion("not a number", s);
  int64_t v = 0;
  for (char c : n.whole) {
    if (v > (INT64_MAX - 9) / 10) FailOverflow("number too large: '" + std::string(s) + "'");
    v = v * 10 + (c - '0');
  }
  return n.negative ? -v : v;
}

}  // namespace volq
