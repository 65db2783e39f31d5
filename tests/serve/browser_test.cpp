// The panel served to a real browser: headless Chromium driven through
// chromedriver shows the same pixels as the headless render, only the
// gauges asked for, works switches and knobs, follows the flight on two
// devices at once and leaves nothing behind when one goes, and lets in
// only those with the token, from the panel's own pages.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "served_panel.h"
#include "support.h"
#include "webdriver.h"

namespace panel::test {
namespace {

#define SKIP_WITHOUT_CHROMIUM()                                                                                          \
  if (chromium_binary().empty() || chromedriver_binary().empty())                                                        \
  GTEST_SKIP() << "chromium and chromium-driver are not installed (scripts/install-deps installs them); the browser " \
                  "tests need them"

// An ARGB32 picture decoded from PNG bytes.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x] | 0xFF000000u; }
};

cairo_status_t read_from(void* closure, unsigned char* data, unsigned int length) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(closure);
  if (s->second + length > s->first->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, s->first->data() + s->second, length);
  s->second += length;
  return CAIRO_STATUS_SUCCESS;
}

Picture decode_png(const std::string& png) {
  std::pair<const std::string*, size_t> source{&png, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_from, &source);
  Picture p;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x]);
  }
  cairo_surface_destroy(s);
  return p;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : text) {
    int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (d < 0) continue;
    value = (value << 6) | d;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xFF);
    }
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[65536];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

// The canvas as the page shows it.
Picture canvas_of(Browser& b) {
  const std::string url = b.run("return document.getElementById('panel').toDataURL('image/png');").get<std::string>();
  return decode_png(base64_decode(url.substr(url.find(',') + 1)));
}

double dataset(Browser& b, const char* key) {
  return std::stod(b.run(std::string("return String(document.getElementById('panel').dataset.") + key + " || 0);").get<std::string>());
}

// The parked panel drawn headless at `scale`, after `actions` (set:...).
Picture headless_render(double scale, const std::vector<std::string>& actions = {}) {
  const std::string out = temp_dir() + "/panel.png";
  char s[32];
  std::snprintf(s, sizeof s, "%.6g", scale);
  std::vector<std::string> args{"render", "--at", "0", "--scale", s, "--out", out};
  for (const std::string& a : actions) args.insert(args.end(), {"--do", a});
  const CommandResult r = run_panel(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return decode_png(read_file(out));
}

// How many pixels of `part` differ from `whole` at (x0, y0).
int differences(const Picture& part, const Picture& whole, int x0, int y0) {
  int n = 0;
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) n += part.at(x, y) != whole.at(x0 + x, y0 + y) ? 1 : 0;
  return n;
}

bool wait_until(const std::function<bool()>& done, double timeout_s = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

const char* FirstPicture = "return +(document.getElementById('panel').dataset.version || 0) > 0;";

// A point of the view (panel pixels from the picture's top-left) in the page's CSS pixels.
std::pair<double, double> page_point(Browser& b, double x, double y) {
  const auto p = b.run(
      "const c = document.getElementById('panel'), r = c.getBoundingClientRect(), s = +c.dataset.scale;"
      "return [r.left + arguments[0] * s * r.width / c.width, r.top + arguments[1] * s * r.height / c.height];",
      {x, y});
  return {p[0].get<double>(), p[1].get<double>()};
}

class BrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_CHROMIUM();
    driver_ = std::make_unique<WebDriver>();
  }
  std::unique_ptr<WebDriver> driver_;
};

struct RatioCase {
  double device_pixel_ratio;
};
void PrintTo(const RatioCase& c, std::ostream* os) { *os << "ratio " << c.device_pixel_ratio; }

class WholePanel : public BrowserTest, public testing::WithParamInterface<RatioCase> {};

// The parked, paused panel stands still: the browser's picture and the
// headless render are of the same moment, and must agree in every pixel.
TEST_P(WholePanel, ReadBackFromTheCanvasEqualsTheHeadlessRenderAtItsScale) {
  const double ratio = GetParam().device_pixel_ratio;
  ServedPanelProcess served({"--no-scenario", "--paused"});
  Browser b(*driver_, 1000, 600, ratio);
  b.open(served.url());
  ASSERT_TRUE(b.wait_for(FirstPicture));
  const double scale = dataset(b, "scale");
  // Fitted to the window at the device's pixel density, in sixteenths.
  EXPECT_GT(scale, 0.5 * ratio);
  EXPECT_LE(scale, 0.625 * ratio + 1e-9);
  EXPECT_DOUBLE_EQ(std::floor(scale * 16), scale * 16);
  const Picture shown = canvas_of(b);
  const Picture rendered = headless_render(scale);
  ASSERT_EQ(shown.width, rendered.width);
  ASSERT_EQ(shown.height, rendered.height);
  EXPECT_EQ(differences(shown, rendered, 0, 0), 0);
  // Drawn crisp: the canvas takes its device pixels one for one.
  EXPECT_NEAR(b.run("return document.getElementById('panel').getBoundingClientRect().width;").get<double>() * ratio, shown.width, 1);
}

INSTANTIATE_TEST_SUITE_P(DevicePixelRatios, WholePanel, testing::Values(RatioCase{1}, RatioCase{2}),
                         [](const testing::TestParamInfo<RatioCase>& i) { return "ratio_" + std::to_string(int(i.param.device_pixel_ratio)); });

TEST_F(BrowserTest, AListOfGaugesShowsOnlyThoseGauges) {
  ServedPanelProcess served({"--no-scenario", "--paused"});
  Browser b(*driver_, 800, 600, 1);
  b.open(served.url() + "?gauges=radio_panel&scale=1");
  ASSERT_TRUE(b.wait_for(FirstPicture));
  const Picture shown = canvas_of(b);
  const Picture rendered = headless_render(1);
  // The radio panel's place alone: 120 panel pixels wide, where the layout puts it.
  EXPECT_EQ(shown.width, 120);
  EXPECT_EQ(dataset(b, "x"), 762);
  EXPECT_EQ(dataset(b, "y"), 370);
  EXPECT_EQ(differences(shown, rendered, 762, 370), 0);
  EXPECT_EQ(b.run("return document.title;").get<std::string>(), "Panel: radio_panel");
}

// The shipped layout with a named group of gauges, written beside the test.
std::string layout_with_views() {
  const std::string path = temp_dir() + "/views_layout.toml";
  std::string text = read_file(std::string(PANEL_SOURCE_DIR) + "/panels/default_layout.toml");
  text += "\n[[view]]\nname = \"radios\"\ngauges = [\"autopilot_panel\", \"radio_panel\"]\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

TEST_F(BrowserTest, ANamedViewShowsItsGaugesAsTheLayoutArrangesThem) {
  const std::string layout = layout_with_views();
  ServedPanelProcess served({"--no-scenario", "--paused", "--layout", layout});
  Browser b(*driver_, 800, 900, 1);
  b.open(served.url() + "?view=radios&scale=1");
  ASSERT_TRUE(b.wait_for(FirstPicture));
  const Picture shown = canvas_of(b);
  // The box of both: from the autopilot panel's top-left (692, 22), as wide
  // as it (260), down to the radio panel's bottom. No other gauge stands in
  // it, so it is that part of the whole panel, pixel for pixel.
  EXPECT_EQ(dataset(b, "x"), 692);
  EXPECT_EQ(dataset(b, "y"), 22);
  EXPECT_EQ(shown.width, 260);
  const std::string whole = temp_dir() + "/whole.png";
  const CommandResult r = run_panel({"render", "--layout", layout, "--at", "0", "--out", whole});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(differences(shown, decode_png(read_file(whole)), 692, 22), 0);
  EXPECT_EQ(b.run("return document.title;").get<std::string>(), "Panel: radios");
  // The views page links it.
  const HttpReply views = http_request(served.port(), "GET", "/views");
  EXPECT_NE(views.body.find("href=\"/?view=radios\""), std::string::npos);
  EXPECT_NE(views.body.find("href=\"/?gauges=landing_lights\""), std::string::npos);
}

TEST_F(BrowserTest, ATapOnTheLandingLightsSwitchFlipsItAsTheVariableShows) {
  ServedPanelProcess served({"--no-scenario", "--paused"});
  Browser b(*driver_, 400, 400, 1);
  b.open(served.url() + "?gauges=landing_lights&scale=2");
  ASSERT_TRUE(b.wait_for(FirstPicture));
  const int x0 = int(dataset(b, "x")), y0 = int(dataset(b, "y"));
  const Picture off = canvas_of(b);
  EXPECT_EQ(differences(off, headless_render(2), x0, y0), 0);
  const double version = dataset(b, "version");
  const auto [px, py] = page_point(b, off.width / 4.0, off.height / 4.0);
  b.press(px, py, 0.05, "touch");
  ASSERT_TRUE(wait_until([&] { return dataset(b, "version") > version; })) << "no picture after the tap";
  // The switch shows what the panel drawn with the landing lights' variable at 1 shows.
  const Picture on = canvas_of(b);
  EXPECT_GT(differences(on, off, 0, 0), 0);
  EXPECT_EQ(differences(on, headless_render(2, {"set:14=1"}), x0, y0), 0);
}

TEST_F(BrowserTest, HoldingTheRadioKnobKeepsItTurningUntilReleased) {
  ServedPanelProcess served({"--no-scenario", "--paused"});
  Browser b(*driver_, 600, 600, 1);
  b.open(served.url() + "?gauges=radio_panel&scale=1");
  ASSERT_TRUE(b.wait_for(FirstPicture));
  // The VHF frequency's fraction knob (down), in the radio panel's 80 x 150 pixels at 120 panel pixels wide.
  const double k = 120.0 / 80;
  const auto [px, py] = page_point(b, 52 * k, 24 * k);
  const double before = dataset(b, "version");
  b.pointer_down(px, py);
  // Held, the knob turns again and again: picture after picture.
  ASSERT_TRUE(wait_until([&] { return dataset(b, "version") >= before + 4; })) << "the knob did not keep turning";
  b.pointer_up();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double released = dataset(b, "version");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(dataset(b, "version"), released) << "the knob turned on after its release";
}

TEST_F(BrowserTest, TwoBrowsersAtTwoScalesFollowTheFlightAndOneClosedLeavesNothingBehind) {
  ServedPanelProcess served({"--start-at", "300"});
  // Settled before any device: what the panel holds without one.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int fds_alone = served.open_descriptors(), threads_alone = served.threads();
  {
    Browser small(*driver_, 800, 400, 1), large(*driver_, 800, 400, 2);
    small.open(served.url() + "?scale=0.5");
    large.open(served.url() + "?scale=1");
    ASSERT_TRUE(small.wait_for(FirstPicture));
    ASSERT_TRUE(large.wait_for(FirstPicture));
    EXPECT_EQ(small.run("return document.getElementById('panel').width;"), 800);
    EXPECT_EQ(large.run("return document.getElementById('panel').width;"), 1600);
    const double s0 = dataset(small, "version"), l0 = dataset(large, "version");
    EXPECT_TRUE(wait_until([&] { return dataset(small, "version") >= s0 + 5 && dataset(large, "version") >= l0 + 5; }))
        << "the browsers did not follow the flight";
    // One goes mid-stream; the other goes on.
    large.close();
    const double s1 = dataset(small, "version");
    EXPECT_TRUE(wait_until([&] { return dataset(small, "version") >= s1 + 5; }));
  }
  // Both gone: the panel holds what it held before them.
  EXPECT_TRUE(wait_until([&] { return served.open_descriptors() == fds_alone && served.threads() == threads_alone; }))
      << served.open_descriptors() << " descriptors (" << fds_alone << " before), " << served.threads() << " threads ("
      << threads_alone << " before)";
}

TEST_F(BrowserTest, OneDeviceMoreThanAllowedIsToldWhy) {
  ServedPanelProcess served({"--no-scenario", "--paused", "--serve-max-clients", "1"});
  Browser first(*driver_, 400, 300, 1), second(*driver_, 400, 300, 1);
  first.open(served.url());
  ASSERT_TRUE(first.wait_for(FirstPicture));
  second.open(served.url());
  ASSERT_TRUE(second.wait_for("return document.getElementById('status').className === 'refused';"));
  EXPECT_NE(second.run("return document.getElementById('status').textContent;").get<std::string>().find("--serve-max-clients"),
            std::string::npos);
}

// The token, the Host and the Origin, over plain HTTP and in the browser.
TEST_F(BrowserTest, OnlyRequestsWithTheTokenFromThePanelsOwnPagesAreLetIn) {
  ServedPanelProcess served({"--no-scenario", "--paused", "--serve-token", "a-secret-of-ours"});
  const int port = served.port();
  EXPECT_NE(served.url().find("?token=a-secret-of-ours"), std::string::npos);
  const std::string ws = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n";
  struct Case {
    const char* what;
    std::string target, headers, host;
    int status;
  } cases[] = {
      {"the page without the token", "/", "", "", 401},
      {"a script without the token", "/panel.js", "", "", 401},
      {"the stream without the token", "/stream", ws + origin, "", 401},
      {"the page with a wrong token", "/?token=a-secret-of-yours", "", "", 401},
      {"the page with the token", "/?token=a-secret-of-ours", "", "", 200},
      {"the views with the token as a cookie", "/views", "Cookie: panel_token=a-secret-of-ours\r\n", "", 200},
      {"the stream with the token", "/stream?token=a-secret-of-ours", ws + origin, "", 101},
      {"the stream from another page", "/stream?token=a-secret-of-ours", ws + "Origin: http://evil.example\r\n", "", 403},
      {"the page under another name (DNS rebinding)", "/?token=a-secret-of-ours", "", "evil.example:" + std::to_string(port), 403},
      {"a file outside the page", "/../../etc/passwd?token=a-secret-of-ours", "", "", 404},
      {"a file of the program's folder", "/panel?token=a-secret-of-ours", "", "", 404},
  };
  for (const Case& c : cases) {
    HttpReply r;
    try {
      r = http_request(port, "GET", c.target, "", c.headers, c.host);
    } catch (const WebDriverError& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
      continue;
    }
    EXPECT_EQ(r.status, c.status) << c.what;
  }
  Browser b(*driver_, 400, 300, 1);
  b.open(served.url());
  EXPECT_TRUE(b.wait_for(FirstPicture)) << "the page with the token shows no picture";
}

}  // namespace
}  // namespace panel::test
