#include "platform/fs/text_list.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/fs/fs_test_support.h"
#include "platform/fs/record_file.h"

namespace volq {
namespace {

namespace fs = std::filesystem;

TEST_F(FsTest, TextListRoundTrip) {
  fs::path p = root_ / "L.dat";
  {
    TextListWriter w(p);
    w.String("2019100001").EndLine();
    w.String("").String("a b").Number(-5).Number(0).String("x").Number(123456).EndLine();
    w.Close();
  }
  EXPECT_EQ(ReadWholeFile(p), "\"2019100001\"\r\n\"\",\"a b\",-5,0,\"x\",123456\r\n");
  TextListReader r(p);
  ASSERT_TRUE(r.ok());
  std::vector<std::string> items;
  while (!r.Eof()) items.push_back(r.Next());
  EXPECT_EQ(items, (std::vector<std::string>{"2019100001", "", "a b", "-5", "0", "x", "123456"}));
  EXPECT_THROW(r.Next(), Failure);

  // Formatted into memory, the same items are the same bytes.
  TextListText text;
  text.String("2019100001").EndLine();
  text.String("").String("a b").Number(-5).Number(0).String("x").Number(123456).EndLine();
  EXPECT_EQ(text.Take(), ReadWholeFile(p));

  bool found = true;
  EXPECT_TRUE(ReadListItems(root_ / "missing.dat", &found).empty());
  EXPECT_FALSE(found);
}

TEST_F(FsTest, TextListItemsEndAtCommasAndLineEnds) {
  // Items are read one by one up to a comma or a line end, so an empty line or
  // a comma before the line end stands for an empty item.
  const struct {
    const char* bytes;
    std::vector<std::string> items;
  } cases[] = {
      {"\"a\"\r\n\r\n\"b\"\r\n", {"a", "", "b"}},
      {"1,\r\n2\r\n", {"1", "", "2"}},
      {"  \"a,b\" , 7 \r\n", {"a,b", "7"}},
      {"\"x\"", {"x"}},
      {"", {}},
  };
  fs::path p = root_ / "L.dat";
  for (const auto& c : cases) {
    WriteWholeFile(p, c.bytes);
    EXPECT_EQ(ReadListItems(p), c.items) << c.bytes;
  }
}

// Items as NextListItem reads them one by one: what CountListItems must give.
int64_t ItemsOneByOne(std::string_view list) {
  int64_t n = 0;
  for (size_t pos = 0; pos < list.size(); ++n) NextListItem(list, pos);
  return n;
}

TEST(TextList, ItemsAreCountedAsTheyAreRead) {
  // Lists as the writer writes them (counted 64 bytes at a time) and lists
  // that are not (counted item by item), around the 64-byte blocks: quotes,
  // commas and line ends inside quotes, CR LF split by a block's end, empty
  // items, a last item without its line end, an unclosed quote.
  const std::string name(61, 'n');
  const struct {
    const char* what;
    std::string list;
    int64_t items;
  } cases[] = {
      {"empty", "", 0},
      {"one quoted item a line", "\"a\"\r\n\"b\"\r\n", 2},
      {"last line without its end", "\"a\",\"b\"\r\n\"c\"", 3},
      {"comma at the end of a line", "\"a\",\r\n\"b\",\n", 4},
      {"blank lines", "\r\n\n\r\r\n", 4},
      {"comma, quote and line ends inside quotes", "\"a,b\r\nc\",\"\"\r\n", 2},
      {"CR LF across a block's end", "\"" + std::string(61, 'x') + "\"\r\n\"y\"\r\n", 2},
      {"CR ending a block, LF item after", "\"" + std::string(61, 'x') + "\"\r\"y\"\n", 2},
      {"quote opening a block", "\"" + name + "\",\"z\"\r\n", 2},
      {"bare items", "1,2\r\n3\r\n", 3},
      {"blanks around items", "  \"a\" , 7 \r\n", 2},
      {"two quoted items without a comma", "\"a\"\"b\"\r\n", 2},
      {"a quote inside a bare item", "ab\"c,d\"\r\n", 2},
      {"an unclosed quote", "\"a\",\"b", 2},
      {"trailing blanks", "\"a\"\r\n  ", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemsOneByOne(c.list), c.items) << c.what;
    EXPECT_EQ(CountListItems(c.list), c.items) << c.what;
  }
  // Many lists of each kind, every length up to a few blocks.
  std::mt19937 random(7);
  const char bytes[] = {'"', ',', '\r', '\n', ' ', 'a', '\t'};
  for (int i = 0; i < 3000; ++i) {
    std::string list;
    const size_t length = random() % 300;
    if (i % 2 == 0) {
      while (list.size() < length) list.push_back(bytes[random() % std::size(bytes)]);
    } else {
      TextListText text;
      while (text.size() < length) {
        std::string item;
        for (size_t k = random() % 80; k > 0; --k) item.push_back("a,\r\n x"[random() % 6]);
        text.String(item);
        if (random() % 4 == 0) text.EndLine();
        if (random() % 9 == 0) text.Bytes(random() % 2 ? "\n" : "\r");
      }
      list = text.Take();
      if (random() % 3 == 0) list.resize(random() % (list.size() + 1));
    }
    ASSERT_EQ(CountListItems(list), ItemsOneByOne(list)) << list;
  }
}

TEST(TextList, ALongListIsCountedInPartsAsItIsRead) {
  // Lists long enough to be counted in parts: the parts begin inside and
  // outside quoted items, and a list of items of commas reads as a list of
  // that form whichever way a part guesses the quotes at its start, each
  // way counting other items.
  std::string line;
  for (int k = 0; k < 6; ++k)
    line += "\"" + std::string(k * 7 + 3, 'v') + "\"" + (k < 5 ? "," : "\r\n");
  const std::string units[] = {line, "\",,\"\r\n", "\",,,\"\r\n", "\"\",\"\"\n"};
  for (const std::string& unit : units) {
    std::string list;
    while (list.size() < (size_t{24} << 20)) list += unit;
    for (const std::string& tail : {std::string(), std::string("\"x")}) {
      const std::string whole = list + tail;
      EXPECT_EQ(CountListItems(whole), ItemsOneByOne(whole)) << unit << tail;
    }
  }
}

TEST(TextList, Numbers) {
  EXPECT_EQ(ToNumber("  0012 "), 12);
  EXPECT_EQ(ToNumber("-3"), -3);
  EXPECT_EQ(ToNumber("\t12\r\n"), 12);  // every blank, as the other readers take it
  EXPECT_THROW(ToNumber(""), Failure);
  EXPECT_THROW(ToNumber("1a"), Failure);
  EXPECT_THROW(ToNumber("1.5"), Failure);  // a whole number only
}

TEST_F(FsTest, LinesSplitAtCrLf) {
  fs::path p = root_ / "HS.dat";
  WriteWholeFile(p, "one\r\ntwo\r\nthree");
  EXPECT_EQ(ReadLines(p), (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace volq
