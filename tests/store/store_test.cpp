// orv::Store: records by key, key order, whole-or-nothing updates and
// transactions on each database, and an SQLite file it cannot use said in one
// line.
#include "orvane/door/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane/door/door_help.h"
#include "orvane/doorkit/core/door_options.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process_runner.h"
#include "tests/support/store_backends.h"

namespace orv::test {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  Store Open(const std::string& name = "game") { return Store::Open(dir_ / "ORVSTORE.DB", name); }
  TempDir dir_;
};

// The same calls on each database.
class StoreRecordsTest : public ::testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override {
    std::string why;
    if (!StoreWhere(GetParam(), dir_, &where_, &why)) GTEST_SKIP() << why;
  }
  Store Open(const std::string& name = "game") { return Store::Open(where_, name); }
  TempDir dir_;
  std::string where_;
};
INSTANTIATE_TEST_SUITE_P(Backends, StoreRecordsTest, StoreBackends(), StoreBackendName);

TEST_P(StoreRecordsTest, PutGetRemoveAndBytesKeptAsTheyAre) {
  Store store = Open();
  EXPECT_FALSE(store.Get("missing"));
  const std::string bytes("a\0b\xff\r\n", 6);
  store.Put("raw", bytes);
  store.PutText("empty", "");
  store.PutFields("score", "{}|{:05}", "JOE", 42);
  EXPECT_EQ(store.Get("raw"), bytes);
  EXPECT_EQ(store.GetText("empty"), "");  // an empty value is a value
  EXPECT_EQ(store.GetText("score"), "JOE|00042");
  store.PutText("score", "ANN|7");
  EXPECT_EQ(store.GetText("score"), "ANN|7");
  EXPECT_TRUE(store.Remove("score"));
  EXPECT_FALSE(store.Remove("score"));
  EXPECT_FALSE(store.Get("score"));
  // Another connection (another node) sees the same records.
  EXPECT_EQ(Open().Get("raw"), bytes);
  // Two stores in one file are apart.
  EXPECT_FALSE(Open("other").Get("raw"));
}

TEST_P(StoreRecordsTest, KeysInByteOrderByPrefixTakenLiterally) {
  Store store = Open();
  for (const char* key : {"b", "a%", "a_1", "a", "ab", "A", "a\xe9", "user:2", "user:10", "user"})
    store.PutText(key, "x");
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"A", "a", "a%", "a_1", "ab", "a\xe9", "b",
                                                    "user", "user:10", "user:2"}));
  // '%' and '_' are no patterns; case counts.
  EXPECT_EQ(store.Keys("a%"), std::vector<std::string>{"a%"});
  EXPECT_EQ(store.Keys("a_"), std::vector<std::string>{"a_1"});
  EXPECT_EQ(store.Keys("user:"), (std::vector<std::string>{"user:10", "user:2"}));
  EXPECT_TRUE(store.Keys("z").empty());
}

TEST_P(StoreRecordsTest, UpdateReadsAndWritesOnceAndRemovesOnNothing) {
  Store store = Open();
  auto add = [](std::optional<std::string> n) {
    return std::to_string(n ? std::stoll(*n) + 5 : 5);
  };
  EXPECT_EQ(store.UpdateText("n", add), "5");
  EXPECT_EQ(store.UpdateText("n", add), "10");
  EXPECT_EQ(store.GetText("n"), "10");
  EXPECT_FALSE(store.UpdateText("n", [](auto) { return std::nullopt; }));
  EXPECT_FALSE(store.Get("n"));
}

TEST_P(StoreRecordsTest, TransactionWholeOrNotAtAll) {
  Store store = Open();
  store.PutText("gold", "100");
  store.Transaction([](StoreRecords& r) {
    r.PutText("gold", "60");
    r.PutText("sword", "1");
  });
  EXPECT_EQ(store.GetText("gold"), "60");
  EXPECT_EQ(store.GetText("sword"), "1");
  // A throw inside: none of it, and the exception goes on.
  EXPECT_THROW(store.Transaction([](StoreRecords& r) {
    r.PutText("gold", "0");
    r.Remove("sword");
    r.PutText("shield", "1");
    EXPECT_EQ(r.GetText("gold"), "0");  // its own changes seen inside
    throw std::runtime_error("not enough gold");
  }),
               std::runtime_error);
  EXPECT_EQ(store.GetText("gold"), "60");
  EXPECT_EQ(store.GetText("sword"), "1");
  EXPECT_FALSE(store.Get("shield"));
  // The store is usable after it.
  store.PutText("gold", "61");
  EXPECT_EQ(Open().GetText("gold"), "61");
}

// The one line a store it cannot use gives: the file and the reason.
void ExpectRefused(const std::function<void()>& open, const std::string& file,
                   const std::string& reason) {
  try {
    open();
    ADD_FAILURE() << "opened " << file;
  } catch (const StoreError& error) {
    const std::string line = error.what();
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find("store " + file + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
  }
}

TEST_F(StoreTest, UnusableStoresRefusedInOneLine) {
  const std::string file = dir_ / "ORVSTORE.DB";
  // A damaged file: not a database at all, and one whose pages are torn.
  WriteFile(file, std::string(8192, 'x'));
  ExpectRefused([&] { Open(); }, file, "not a database");

  std::remove(file.c_str());
  {
    Store store = Open();
    for (int i = 0; i < 400; ++i) store.PutText("k" + std::to_string(i), std::string(200, 'v'));
  }
  std::string bytes = ReadFile(file);
  if (PathExists(file + "-wal")) GTEST_SKIP() << "log not folded back at close";
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (size_t at = 2 * 4096 + 8; at < 2 * 4096 + 800; ++at) bytes[at] = '\x5a';
  WriteFile(file, bytes);
  ExpectRefused([&] { Open(); }, file, "damaged");

  // A directory it cannot write, and one that is not there.
  const std::string ro = dir_ / "ro";
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  if (geteuid() != 0) {
    ExpectRefused([&] { Store::Open(ro + "/ORVSTORE.DB", "game"); }, ro + "/ORVSTORE.DB",
                  "unable to open");
  }
  ExpectRefused([&] { Store::Open(dir_ / "none/ORVSTORE.DB", "game"); }, dir_ / "none/ORVSTORE.DB",
                "unable to open");
  // A name that would be SQL is no name.
  ExpectRefused([&] { Open("x\"; DROP TABLE y; --"); }, dir_ / "ORVSTORE.DB", "no store name");
  ExpectRefused([&] { Open(""); }, dir_ / "ORVSTORE.DB", "no store name");
}

TEST_F(StoreTest, FullDiskKeepsTheOldValuesWhole) {
  Store store = Open();
  store.PutText("a", "old a");
  store.PutText("b", "old b");
  const off_t used = static_cast<off_t>(
      ReadFile(dir_ / "ORVSTORE.DB").size() +
      (PathExists(dir_ / "ORVSTORE.DB-wal") ? ReadFile(dir_ / "ORVSTORE.DB-wal").size() : 0));
  {
    const FileSizeLimit full(static_cast<rlim_t>(used) + 4096);
    try {
      store.Transaction([](StoreRecords& r) {
        r.PutText("a", std::string(300000, 'n'));
        r.PutText("b", "new b");
      });
      ADD_FAILURE() << "a full disk took 300 kB";
    } catch (const StoreError& error) {
      const std::string line = error.what();
      EXPECT_NE(line.find("store " + (dir_ / "ORVSTORE.DB") + ": "), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos);
    }
  }
  EXPECT_EQ(store.GetText("a"), "old a");
  EXPECT_EQ(store.GetText("b"), "old b");
  EXPECT_EQ(Open().GetText("b"), "old b");
  store.PutText("b", "after");
  EXPECT_EQ(Open().GetText("b"), "after");
}

TEST_F(StoreTest, SettingNamesTheFile) {
  const std::string file = dir_ / "shared.db";
  ASSERT_EQ(setenv("ORVANE_STORE", file.c_str(), 1), 0);
  EXPECT_EQ(Store::DefaultFile("/doors/game"), file);
  unsetenv("ORVANE_STORE");
  EXPECT_EQ(Store::DefaultFile("/doors/game"), "/doors/game/ORVSTORE.DB");
  EXPECT_EQ(Store::DefaultFile(""), "./ORVSTORE.DB");
}

// --store names the store as ORVANE_STORE does, and wins over it as --line
// does over ORVANE_COM<n>; a door's --help says so.
TEST_F(StoreTest, TheCommandLineNamesTheStoreOverTheSetting) {
  ASSERT_EQ(setenv("ORVANE_STORE", (dir_ / "shared.db").c_str(), 1), 0);
  struct Case {
    std::vector<std::string> args;
    std::string store, error;
  };
  const Case cases[] = {
      {{"door", "--store", "postgresql://bbs@db.example/doors", "1"},
       "postgresql://bbs@db.example/doors",
       ""},
      {{"door", "--store=/srv/doors/shared.db", "1"}, "/srv/doors/shared.db", ""},
      {{"door", "1"}, dir_ / "shared.db", ""},
      {{"door", "--store"},
       dir_ / "shared.db",
       "--store needs the store's file or a postgresql:// URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const std::vector<std::string> rest = TakeDoorOptions(c.args, &Options());
    EXPECT_EQ(Options().error, c.error);
    EXPECT_EQ(Store::DefaultFile("/doors/game"), c.store);
    // The door's own arguments keep their places.
    if (c.error.empty()) {
      EXPECT_EQ(rest.back(), "1");
    }
  }
  Options() = DoorOptions{};
  unsetenv("ORVANE_STORE");
  EXPECT_NE(door_help::UsageText(DoorInfo{}, "door").find("--store WHERE"), std::string::npos);
  EXPECT_NE(std::string(kDoorStoreHelp).find("PGPASSFILE"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
