// `panel flightgear protocol`: the protocol file and the fgfs options; a
// broken mapping is bad input, named with its line.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/flightgear/mapping.h"
#include "host/flightgear/protocol.h"
#include "support.h"

namespace panel::testing {
namespace {

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProtocolCommand, WritesTheFileFromTheMappingAndPrintsTheOptions) {
  const std::string out = test::temp_dir() + "/panel.xml";
  auto r = test::run_panel({"flightgear", "protocol", "--mapping", PANEL_SHIPPED_DIR "/flightgear.toml", "--out", out,
                            "--port", "6500", "--telnet-port", "6501"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read(out), flightgear::protocol_xml(flightgear::load_mapping(PANEL_SHIPPED_DIR "/flightgear.toml")));
  EXPECT_NE(r.out.find("--generic=socket,out,10,127.0.0.1,6500,udp,panel --telnet=socket,bi,10,127.0.0.1,6501,tcp"),
            std::string::npos)
      << r.out;
}

TEST(ProtocolCommand, ABrokenMappingIsBadInput) {
  const std::string mapping = test::temp_dir() + "/broken.toml";
  std::ofstream(mapping) << "[[token]]\nname = \"warp_drive\"\nproperty = \"/a\"\n";
  auto r = test::run_panel({"flightgear", "protocol", "--mapping", mapping, "--out", test::temp_dir() + "/x.xml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("broken.toml:1: no token is named 'warp_drive'"), std::string::npos) << r.err;
}

TEST(RunCommand, ABrokenMappingStopsTheWindowBeforeItOpens) {
  const std::string mapping = test::temp_dir() + "/broken_run.toml";
  std::ofstream(mapping) << "[protocol]\nrate_hz = 0\n";
  auto r = test::run_panel({"render", "--flightgear", "--flightgear-mapping", mapping, "--out", test::temp_dir() + "/x.png"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("rate_hz must lie from 1 to 120"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace panel::testing
