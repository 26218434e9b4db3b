// The lenient JSON codec and the Chinese character extractor.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "localization/ChineseCharcterExtractor.h"
#include "localization/GoogleJSONConvert.h"
#include "platform/core/reflect_json.h"
#include "support/engine_fixture.h"

// Pins down a tolerant JSON reader and writer, then an extractor that collects distinct Chinese
// characters. Reading keeps scalars as raw text, so a number that was read is written back in
// quotes. The extractor is tried in three ways: as a plain function, as a component called by
// message name, and as a tool that reads a file and prints the result.
TEST(GoogleJSONRead, KeepsScalarsAsRawTextAndWritesThemBackAsStrings) {
  auto o = GoogleJSONConvert::DeserializeObject(R"({"a":1,"b":"x"})");
  ASSERT_TRUE(o);
  EXPECT_EQ(*o->getString("a"), "1");
  EXPECT_EQ(*o->getString("b"), "x");
  EXPECT_EQ(GoogleJSONConvert::SerializeObject(*o), R"({"a":"1","b":"x"})");
}

// Blanks before a key and around a bare value are dropped, but an unquoted key runs right up to
// its colon, hence "t " with the blank.
TEST(GoogleJSONRead, UnquotedKeysNestedArraysAndObjects) {
  auto o = GoogleJSONConvert::DeserializeObject(R"({a: 1 , b:[1, "two", {"c":"d"}], t : true })");
  ASSERT_TRUE(o);
  EXPECT_EQ(*o->getString("a"), "1");
  ASSERT_TRUE(o->getString("t ")) << "the text up to the colon is the key, trailing spaces included";
  EXPECT_EQ(*o->getString("t "), "true");
  auto b = o->getArray("b");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->size(), 3u);
  EXPECT_EQ(*b->getString(0), "1");
  EXPECT_EQ(*b->getString(1), "two");
  // Nested objects sit in the variant as shared pointers; `std::get` throws if the element is of
  // another kind.
  auto c = std::get<std::shared_ptr<GoogleJSONObject>>((*b)[2]);
  EXPECT_EQ(*c->getString("c"), "d");
}

// Escapes are not decoded: a backslash and the character after it stay as two characters, though
// an escaped quote does not end the string.
TEST(GoogleJSONRead, StringsKeepEscapesAndSingleQuotesWork) {
  auto o = GoogleJSONConvert::DeserializeObject(R"({"q":"say \"hi\" \n",'s':'it'})");
  ASSERT_TRUE(o);
  EXPECT_EQ(*o->getString("q"), R"(say \"hi\" \n)");
  EXPECT_EQ(*o->getString("s"), "it");
  // A repeated key replaces the earlier value.
  EXPECT_EQ(*GoogleJSONConvert::DeserializeObject(R"({"k":"1","k":"2"})")->getString("k"), "2");
}

TEST(GoogleJSONRead, Framing) {
  EXPECT_EQ(*GoogleJSONConvert::DeserializeObject(R"(xx{"k":"v"}yy)")->getString("k"), "v");
  // "{}" gives null while "{ }" gives an empty object, so callers have to test the pointer even
  // for valid input. At the top level "[]" is null as well, yet a nested one counts as an element.
  EXPECT_FALSE(GoogleJSONConvert::DeserializeObject("{}"));
  EXPECT_EQ(GoogleJSONConvert::DeserializeObject("{ }")->size(), 0u);
  for (const char* none : {"", "}", "{", "}{", "no braces", "[1,2]"})
    EXPECT_FALSE(GoogleJSONConvert::DeserializeObject(none)) << none;
  auto a = GoogleJSONConvert::DeserializeArray(R"(pre [ 1 , 'x' , [] ] post)");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 3u);
  EXPECT_EQ(*a->getString(0), "1");
  EXPECT_FALSE(GoogleJSONConvert::DeserializeArray("[]"));
}

TEST(GoogleJSONRead, ScansPastTheEndAreErrorsNotOverreads) {
  const char* bad[] = {
      R"({"a" : 1})",        // the key's closing quote is not followed by ':'
      R"({"a":"unterminated})",  // the string never ends
      R"({abc})",           // an unquoted key without ':'
      R"({"a":1)" "\n}",     // fine framing, but...
      R"({"k":   )" "}",
  };
  EXPECT_THROW(GoogleJSONConvert::DeserializeObject(bad[0]), std::out_of_range);
  EXPECT_THROW(GoogleJSONConvert::DeserializeObject(bad[1]), std::out_of_range);
  EXPECT_THROW(GoogleJSONConvert::DeserializeObject(bad[2]), std::out_of_range);
  // The last two inputs are accepted: a line feed after the value is dropped, and a value of
  // nothing but blanks becomes an empty string.
  EXPECT_EQ(*GoogleJSONConvert::DeserializeObject(bad[3])->getString("a"), "1");
  EXPECT_EQ(*GoogleJSONConvert::DeserializeObject(bad[4])->getString("k"), "");
  EXPECT_THROW(GoogleJSONConvert::DeserializeArray(R"(["a)" "]"), std::out_of_range);
  // Deep nesting is refused before the stack is.
  std::string deep(100000, '[');
  // One closing bracket is enough to pass the framing check, so the reader really starts to
  // descend and meets its depth limit.
  deep += ']';
  EXPECT_THROW(GoogleJSONConvert::DeserializeArray(deep), std::length_error);
}

// The result depends on the stored type. Integers given to `set` are written bare, `put` stores 42
// as a string and so it gets quotes, and bool, double and empty values become "". Inside an array
// even an int32 comes out as "".
TEST(GoogleJSONWrite, FormatsEachKindOfValue) {
  GoogleJSONObject o;
  o.set("n", int64_t{5});
  o.set("f", true);
  EXPECT_EQ(GoogleJSONConvert::SerializeObject(o), R"({"n":5,"f":""})");

  GoogleJSONObject all;
  all.put("s", "text");
  all.put("i", 42);
  all.set("i32", int32_t{-7});
  all.set("d", 1.5);
  all.set("none", std::monostate{});
  auto inner = std::make_shared<GoogleJSONArray>();
  inner->add(std::string("x"));
  inner->add(int32_t{3});
  inner->add(std::make_shared<GoogleJSONObject>());
  all.set("arr", inner);
  EXPECT_EQ(GoogleJSONConvert::SerializeObject(all),
            R"({"s":"text","i":"42","i32":-7,"d":"","none":"","arr":["x","",{}]})");
  EXPECT_EQ(GoogleJSONConvert::SerializeArray(GoogleJSONArray()), "[]");
  EXPECT_EQ(GoogleJSONConvert::SerializeObject(GoogleJSONObject()), "{}");
}

// A character is kept at its first appearance, so the second 开始 adds nothing. The range cases sit
// on its edges: U+4E00 and U+9FFF are kept, U+4DBF is not.
TEST(ChineseCharcterExtractor, KeepsDistinctIdeographsInOrder) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"开始游戏，开始!", "开始游戏"},
      {"", ""},
      {"Latin, 1 2 3", ""},
      {"\u3400\u4DBF一\u9FFF\uFF0C鿿", "一\u9FFF"},  // Extension A and full-width punctuation are out
      {"\xFF车\x80车库", "车库"},                        // stray bytes are skipped, not fatal
  };
  for (const auto& c : cases) EXPECT_EQ(ChineseCharcterExtractor::Extract(c.input), c.output) << c.input;
}

class ChineseCharcterExtractorComponent : public testing_support::EngineTest {};

TEST_F(ChineseCharcterExtractorComponent, RunsAsANamedCommand) {
  auto& go = engine::GameObject::create("Extractor");
  auto& x = go.addComponent<ChineseCharcterExtractor>();
  x.input = "设置 设置 返回";
  // The return value 1 means one receiver handled the message. The command reads `input` and
  // leaves its result in `output`, where the JSON view shows it too.
  EXPECT_EQ(go.sendMessage("ExtractorCharacter"), 1);
  EXPECT_EQ(x.output, "设置返回");
  EXPECT_EQ(ChineseCharcterExtractor::staticType().fieldsJson(x)["output"], "设置返回");
}

TEST(ChineseExtractorTool, PrintsTheCharactersOfAFile) {
  const std::string path = testing::TempDir() + "extract_chinese_input.txt";
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(path) << "<CN>开始</CN>\n<CN>开始游戏</CN>\n";
  }
  std::ostringstream out;
  EXPECT_EQ(runChineseExtractorTool(path, out), 0);
  EXPECT_EQ(out.str(), "开始游戏\n");
  // With the file gone the second run must fail: it returns 1 and prints nothing to the stream.
  // Error logging to stderr is switched off just for that call.
  std::remove(path.c_str());
  std::ostringstream none;
  engine::Log::setStderrEnabled(false);
  EXPECT_EQ(runChineseExtractorTool(path, none), 1);
  engine::Log::setStderrEnabled(true);
  EXPECT_TRUE(none.str().empty());
}
