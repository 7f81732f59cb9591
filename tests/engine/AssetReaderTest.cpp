#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "storage/TempDir.h"

namespace {

// Authored numbers that do not fit the field's type are refused with the field named, never cast:
// a double past int's range was undefined behaviour, a float past 3.4e38 became infinity.
TEST(AssetReaderTest, NumbersThatDoNotFitTheFieldAreRefusedNamingIt) {
  engine::Assets assets("/nonexistent");
  const nlohmann::json j = nlohmann::json::parse(R"({
    "i_ok": 3.0, "i_big": 1e300, "i_over": 2147483648, "i_frac": 3.5, "i_text": "3",
    "f_ok": 1e38, "f_big": 1e39, "v_ok": [1, 2, 3], "v_big": [0, 1e39, 0], "c_big": [1, 1e300, 0]
  })");
  engine::AssetReader r(assets, j, "Table.json", "row");
  struct Case {
    const char* field;
    std::function<void()> read;
    const char* expect;  // empty: it reads
  };
  int i = 0;
  float f = 0;
  engine::Vec3 v{};
  engine::Color c{};
  for (const Case& k : std::vector<Case>{
           {"i_ok", [&] { r.Read("i_ok", i); }, ""},
           {"i_big", [&] { r.Read("i_big", i); }, "not a whole number from"},
           {"i_over", [&] { r.Read("i_over", i); }, "is 2147483648, not a whole number"},
           {"i_frac", [&] { r.Read("i_frac", i); }, "is 3.5"},
           {"i_text", [&] { r.Read("i_text", i); }, "has the wrong type (string)"},
           {"f_ok", [&] { r.Read("f_ok", f); }, ""},
           {"f_big", [&] { r.Read("f_big", f); }, "outside the range"},
           {"v_ok", [&] { r.Read("v_ok", v); }, ""},
           {"v_big", [&] { r.Read("v_big", v); }, "has the wrong type"},
           {"c_big", [&] { r.Read("c_big", c); }, "has the wrong type"},
       }) {
    SCOPED_TRACE(k.field);
    if (!*k.expect) {
      EXPECT_NO_THROW(k.read());
      continue;
    }
    try {
      k.read();
      ADD_FAILURE() << "read";
    } catch (const engine::AssetError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("Table.json: entry 'row': field '" + std::string(k.field) + "'"), std::string::npos) << m;
      EXPECT_NE(m.find(k.expect), std::string::npos) << m;
    }
  }
  EXPECT_EQ(i, 3);
  EXPECT_FLOAT_EQ(f, 1e38f);
  EXPECT_EQ(v, engine::Vec3(1, 2, 3));
}

// A file the JSON reader refuses, for a syntax error or a number past a double (which the
// library reports as another kind of error), is an AssetError naming the file, never an escape.
TEST(AssetReaderTest, AFileTheJsonReaderRefusesIsAnAssetErrorNamingIt) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  for (auto [text, expect] : {std::pair{R"({"n": 1e400})", "not valid JSON: number overflow"},
                              std::pair{R"({"n": )", "not valid JSON at line 1, column 7"}}) {
    SCOPED_TRACE(text);
    std::ofstream(dir.path() / "data" / "Odd.json", std::ios::trunc) << text;
    engine::Assets assets(dir.path());
    try {
      assets.File("Odd");
      ADD_FAILURE() << "parsed";
    } catch (const engine::AssetError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("Odd.json: "), std::string::npos) << m;
      EXPECT_NE(m.find(expect), std::string::npos) << m;
    }
  }
}

}  // namespace
