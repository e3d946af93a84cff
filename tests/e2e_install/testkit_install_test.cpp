// The door test kit as a door author outside this tree gets it: installed
// into a temporary prefix; each example door built with its own tests on
// the kit through the CMake package, and a plain-main test through
// pkg-config, every one passing against the install alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_install/install_support.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

const std::string kSource = ORV_SOURCE_DIR;

class TestKitInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunResult r = Tool(ORV_CMAKE_BIN, {"--install", ORV_BINARY_DIR, "--prefix", Prefix()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  std::string Prefix() const { return work_ / "prefix"; }

  // The example built against the install; its tests (on the kit) run by ctest.
  void BuildAndTest(const std::string& example) {
    const std::string build = work_ / example;
    RunResult r = Tool(ORV_CMAKE_BIN, {"-S", kSource + "/examples/" + example, "-B", build,
                                       "-DCMAKE_PREFIX_PATH=" + Prefix(),
                                       std::string("-DCMAKE_CXX_COMPILER=") + ORV_CXX_COMPILER});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    r = Tool(ORV_CMAKE_BIN, {"--build", build});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(PathExists(build + "/" + example + "_test"))
        << "the example's tests were not built";
    r = Tool(ORV_CTEST_BIN, {"--test-dir", build, "--output-on-failure"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("100% tests passed"), std::string::npos) << r.out;
  }

  std::vector<std::string> PkgConfig(const std::string& package) {
    const RunResult flags =
        Tool(ORV_PKG_CONFIG_BIN, {"--cflags", "--libs", package},
             {{"PKG_CONFIG_PATH", Prefix() + "/" + ORV_INSTALL_LIBDIR + "/pkgconfig"}});
    EXPECT_EQ(flags.exit_code, 0) << flags.err;
    std::vector<std::string> words;
    std::istringstream in(flags.out);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }

  TempDir work_;
};

TEST_F(TestKitInstall, PutsTheKitsHeaderLibraryAndPackagesUnderThePrefix) {
  const std::string lib = ORV_INSTALL_LIBDIR;
  for (const std::string& path :
       {std::string("include/orvane/testing.h"), std::string("include/orvane/testing/door_run.h"),
        lib + "/liborvane_testing.a", lib + "/pkgconfig/orvane-doorkit-testing.pc",
        lib + "/cmake/OrvaneDoorKit/OrvaneDoorKitTargets.cmake"}) {
    EXPECT_TRUE(PathExists(Prefix() + "/" + path)) << path;
  }
  EXPECT_FALSE(PathExists(Prefix() + "/include/orvane/testing/child_process_internal.h"));
  EXPECT_FALSE(PathExists(Prefix() + "/include/orvane/util/testing.h")) << "a folder's hooks";
  EXPECT_NE(ReadFile(Prefix() + "/" + lib + "/cmake/OrvaneDoorKit/OrvaneDoorKitTargets.cmake")
                .find("OrvaneDoorKit::testing"),
            std::string::npos);
}

TEST_F(TestKitInstall, TheHelloDoorsTestsPassAgainstTheInstall) {
  BuildAndTest("hello_door");
}
TEST_F(TestKitInstall, TheOnelinersTestsPassAgainstTheInstall) {
  BuildAndTest("oneliners");
}
TEST_F(TestKitInstall, TheNumberGamesTestsPassAgainstTheInstall) {
  BuildAndTest("guess");
}
TEST_F(TestKitInstall, TheMessageWallsTestsPassAgainstTheInstall) {
  BuildAndTest("lightbar");
}

// No CMake and no test framework: the door and a plain main built with the
// compiler and pkg-config alone.
TEST_F(TestKitInstall, PkgConfigBuildsATestWithAPlainMain) {
  std::vector<std::string> door = {kSource + "/examples/hello_door/main.cpp", "-o",
                                   work_ / "hello_door"};
  for (const std::string& w : PkgConfig("orvane-doorkit")) door.push_back(w);
  RunResult r = Tool(ORV_CXX_COMPILER, door);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::vector<std::string> flags = PkgConfig("orvane-doorkit-testing");
  EXPECT_NE(std::find(flags.begin(), flags.end(), "-lorvane_testing"), flags.end());
  std::vector<std::string> check = {
      kSource + "/tests/e2e_install/programs/plain_main_door_check.cpp", "-o", work_ / "check"};
  check.insert(check.end(), flags.begin(), flags.end());
  r = Tool(ORV_CXX_COMPILER, check);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  r = Tool(work_ / "check", {work_ / "hello_door"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ok\n");
  // A failure is a message the author can read, not a hang.
  r = Tool(work_ / "check", {work_ / "hello_door", "Goodbye"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("WaitFor \"Goodbye\": not within 300 ms"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Hello, Plain Main"), std::string::npos) << "the screen: " << r.err;
}

}  // namespace
}  // namespace orv::test
