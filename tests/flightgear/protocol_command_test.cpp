// `panel flightgear protocol`: the protocol file and the fgfs options; a
// broken mapping is bad input, named with its line.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/flightgear/mapping.h"
#include "host/flightgear/protocol.h"
#include "support.h"

namespace panel::testing {
namespace {

// A file that cannot be opened gives an empty string, so a command that wrote nothing fails the
// comparison below instead of throwing.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProtocolCommand, WritesTheFileFromTheMappingAndPrintsTheOptions) {
  const std::string out = test::temp_dir() + "/panel.xml";
  auto r = test::run_panel({"flightgear", "protocol", "--mapping", PANEL_SHIPPED_DIR "/flightgear/mapping.toml", "--out", out,
                            "--port", "6500", "--telnet-port", "6501"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The expected text comes from the library with the same mapping, so this checks that the
  // command writes exactly that; the content itself is checked in the mapping tests.
  EXPECT_EQ(read(out), flightgear::protocol_xml(flightgear::load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml")));
  EXPECT_NE(r.out.find("--generic=socket,out,10,127.0.0.1,6500,udp,panel --telnet=socket,bi,10,127.0.0.1,6501,tcp"),
            std::string::npos)
      << r.out;
}

TEST(ProtocolCommand, ABrokenMappingIsBadInput) {
  const std::string mapping = test::temp_dir() + "/broken.toml";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // command reads it.
  std::ofstream(mapping) << "[[token]]\nname = \"warp_drive\"\nproperty = \"/a\"\n";
  auto r = test::run_panel({"flightgear", "protocol", "--mapping", mapping, "--out", test::temp_dir() + "/x.xml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("broken.toml:1: no token is named 'warp_drive'"), std::string::npos) << r.err;
}

TEST(RunCommand, ABrokenMappingStopsTheWindowBeforeItOpens) {
  const std::string mapping = test::temp_dir() + "/broken_run.toml";
  // 0 lies just under the lowest accepted rate, 1.
  std::ofstream(mapping) << "[protocol]\nrate_hz = 0\n";
  auto r = test::run_panel({"render", "--flightgear", "--flightgear-mapping", mapping, "--out", test::temp_dir() + "/x.png"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("rate_hz must lie from 1 to 120"), std::string::npos) << r.err;
}

// Mapping files that are no mapping, named to every command that reads one:
// each is refused at once (a FIFO is not waited on, /dev/zero not read to
// the end of memory), in one line naming the file, as bad input.
struct BadMappingFile {
  const char* name;
  std::string file;  // {dir}: a folder holding the files below
  std::string says;
};

// {dir} stands in the table because the folder is made only at run time; with_dir fills it in for
// both the path and the expected message.
const BadMappingFile BadMappingFiles[] = {
    {"AFifo", "{dir}/fifo.toml", "{dir}/fifo.toml: is not a regular file"},
    {"DevZero", "/dev/zero", "/dev/zero: is not a regular file"},
    {"AFolder", "{dir}/folder.toml", "{dir}/folder.toml: is a folder, not a file"},
    {"AnEmptyFile", "{dir}/empty.toml", "{dir}/empty.toml: is empty, not a mapping"},
    {"OnlyComments", "{dir}/comments.toml", "{dir}/comments.toml: maps no token to a FlightGear property"},
    {"AHugeFile", "{dir}/huge.toml", "{dir}/huge.toml: is larger than"},
    {"NoSuchFile", "{dir}/absent.toml", "{dir}/absent.toml: no such file"},
};

void PrintTo(const BadMappingFile& c, std::ostream* os) { *os << c.name; }

// The folder is filled once, at the first call, and reused by later cases in the same process.
// absent.toml is deliberately not created, since NoSuchFile needs it to be absent.
const std::string& bad_mapping_dir() {
  static const std::string d = [] {
    const std::string dir = test::temp_dir();
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test.
    mkfifo((dir + "/fifo.toml").c_str(), 0600);
    std::filesystem::create_directories(dir + "/folder.toml");
    std::ofstream(dir + "/empty.toml");
    std::ofstream(dir + "/comments.toml") << "# nothing mapped yet\n[protocol]\nname = \"x\"\n";
    // 5 << 20 is 5,242,880 bytes of '#', a single long comment, so the size is what gets it
    // refused and not its syntax.
    std::ofstream(dir + "/huge.toml") << std::string(5 << 20, '#');
    return dir;
  }();
  return d;
}

// The loop ends because each pass removes one {dir} and the folder's path brings in no new one.
// /dev/zero has none and passes unchanged.
std::string with_dir(std::string text) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, bad_mapping_dir());
  return text;
}

class BadMappingFiles_ : public ::testing::TestWithParam<BadMappingFile> {};

TEST_P(BadMappingFiles_, AreRefusedInOneLineByEveryCommandThatReadsAMapping) {
  const std::string file = with_dir(GetParam().file), says = with_dir(GetParam().says);
  const std::string out = test::temp_dir();
  const std::vector<std::vector<std::string>> commands = {
      {"flightgear", "protocol", "--mapping", file, "--out", out + "/p.xml"},
      {"render", "--flightgear", "--flightgear-mapping", file, "--out", out + "/x.png"},
  };
  for (const auto& args : commands) {
    // The checks below are EXPECTs, so the second command still runs when the first one fails;
    // args[0] in the message tells them apart.
    auto r = test::run_panel(args);
    EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << args[0] << ": " << r.err;
    // Exactly one newline means the refusal is the whole of the error output; the search above
    // would also pass with further lines around it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args[0] << ": " << r.err;
  }
  // Calling the loader directly shows that the refusal comes from load_mapping itself and not just
  // from the commands' handling of their arguments.
  EXPECT_THROW(flightgear::load_mapping(file), flightgear::MappingError);
}

INSTANTIATE_TEST_SUITE_P(ProtocolCommand, BadMappingFiles_, ::testing::ValuesIn(BadMappingFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel::testing
