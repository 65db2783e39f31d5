#include "panel_window.h"

#include "host/serve/serve_loop.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/compose/panel_design.h"
#include "host/flightgear/flightgear_source.h"
#include "host/load/regular_file.h"
#include "host/input/tooltips.h"
#include "host/load/output_file.h"
#include "host/window/driver_allocations.h"
#include "host/window/window_screenshot.h"
#include "host/window/window_step.h"

namespace panel {

namespace {

constexpr const char* WindowTitle = "Instrument panel";
constexpr uint64_t ToastDuration_ms = 4000;
// After input the inspector is drawn this many more times, a display frame
// apart, before the window sleeps again.
constexpr int SettleFrames = 3;
constexpr double DisplayFrame_s = 1.0 / 60;

PanelSessionOptions session_options(const WindowOptions& o, std::function<void(const std::string&)> on_warning) {
  PanelSessionOptions s;
  s.on_warning = std::move(on_warning);
  s.module_dir = o.module_dir;
  s.layout_path = o.layout_path;
  if (!o.no_scenario) {
    if (!o.scenario_path.empty()) {
      s.scenario_path = o.scenario_path;
    } else {
      // The demo flight plays when the project's data is where the program expects it.
      std::error_code ec;
      if (std::filesystem::exists(default_scenario_path(), ec)) s.scenario_path = default_scenario_path();
    }
  }
  s.lighting = Lighting::at(o.night, o.night_flood);
  s.watch = o.watch;
  // A replacement's trial never holds up the window's loop.
  s.reload_beside = true;
  if (o.flightgear) {
    const flightgear::FlightGearOptions fg = flightgear::source_options(o.flightgear_link);
    s.make_source = [fg] { return std::unique_ptr<Systems>(flightgear::make_flightgear_source(fg)); };
    // FlightGear flies the aircraft; no scenario plays over it. The panel
    // takes its lines on every update, so pausing the window holds the
    // gauges where they are until it runs again.
    s.scenario_path.clear();
  }
  return s;
}

SDL_SystemCursor system_cursor_for(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_TextInput: return SDL_SYSTEM_CURSOR_IBEAM;
    case ImGuiMouseCursor_ResizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case ImGuiMouseCursor_ResizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case ImGuiMouseCursor_ResizeEW: return SDL_SYSTEM_CURSOR_SIZEWE;
    case ImGuiMouseCursor_ResizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case ImGuiMouseCursor_ResizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ImGuiMouseCursor_Hand: return SDL_SYSTEM_CURSOR_HAND;
    case ImGuiMouseCursor_NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

std::string scale_text(double scale) {
  char text[24];
  if (scale < 1) std::snprintf(text, sizeof text, "1/%.0fx", 1 / scale);
  else std::snprintf(text, sizeof text, "%gx", scale);
  return text;
}

// Whether a point of the window lies on one of the inspector's windows. The
// answer comes from where the windows stand now, not from the last frame's
// hover, so that a press arriving with the motion that brought the pointer
// there is still the inspector's.
bool over_imgui_window(double x, double y) {
  const ImGuiContext& g = *GImGui;
  const ImVec2 p{float(x), float(y)};
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    if (w->OuterRectClipped.Contains(p)) return true;
  }
  return false;
}

}  // namespace

PanelWindow::PanelWindow(const WindowOptions& options, std::vector<ScriptStep> script) : script_(std::move(script)) {
  controls_.pace.paused = options.start_paused;
  controls_.pace.time_scale = options.time_scale;
  controls_.night = options.night;
  controls_.flood = options.night_flood;
  controls_.inspector = options.inspector;
  edit_ = make_edit_mode(options);
  // Listening from the start: what is said while the panel loads reaches the inspector too.
  PanelSessionOptions panel = session_options(options, [this](const std::string& message) {
    std::fprintf(stderr, "panel: %s\n", message.c_str());
    warnings_.push_back(message);
  });
  panel.layout = edit_->starting_layout();
  session_ = std::make_unique<PanelSession>(panel);
  edit_->attach(*session_);
  if (options.start_at_s > 0) session_->run_until(options.start_at_s, 1.0 / UpdatesPerSecond);
  if (options.serve.on) {
    // A device's input wakes the window's loop, which performs it at once.
    served_ = std::make_unique<serve::ServedPanel>(*session_, options.layout_path, options.module_dir, options.serve, [] {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    });
    if (std::string problem = served_->start(); !problem.empty()) throw WindowError("--serve: " + problem);
  }
  if (!options.frame_log_path.empty()) {
    std::string problem;
    const int fd = open_output_file(options.frame_log_path, problem);
    if (fd >= 0 && !(frame_log_ = fdopen(fd, "w"))) ::close(fd);
    if (!frame_log_) throw WindowError(options.frame_log_path + ": cannot be written" + (problem.empty() ? "" : " (" + problem + ")"));
  }
  open_window(options);
}

PanelWindow::~PanelWindow() {
  if (imgui_ready_) {
    if (overlay_renderer_ready_) ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  cursors_.reset();
  presenter_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (frame_log_) std::fclose(frame_log_);
  SDL_Quit();
}

void PanelWindow::open_window(const WindowOptions& options) {
  // The first click on a window in the background works the gauge under it too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A desktop's compositor stays on while the panel is shown.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  {
    DriverAllocations drivers;
    // Only the displays the environment names are tried: where none answers
    // SDL would fall back to drawing off screen, which nobody sees (that is
    // had only by asking for it in SDL_VIDEODRIVER).
    constexpr char Headless[] = "draw the panel headless instead: panel render [--scenario FILE --at SECONDS] --out FILE.png";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!(asked && *asked)) {
      std::string drivers;
      if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers = "wayland";
      if (const char* x = std::getenv("DISPLAY"); x && *x) drivers += drivers.empty() ? "x11" : ",x11";
      if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      throw WindowError(std::string("cannot open a window (") + SDL_GetError() + "); " + Headless);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !(asked && *asked))
      throw WindowError(std::string("no display answers to open the panel window on; ") + Headless);
    const std::string presentation = choose_presentation();
    // Without a graphics driver the window's surface is X's own shared
    // memory image, not an OpenGL texture drawn by the processor.
    if (presentation == "surface") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // The first size: the panel at the asked scale, shrunk to fit the screen's free area.
    const double pw = session_->view().width(), ph = session_->view().height();
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    double w = pw * options.window_scale, h = ph * options.window_scale;
    const double fit = std::min({1.0, 0.95 * usable.w / w, 0.95 * usable.h / h});
    w *= fit;
    h *= fit;
    window_ = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, int(std::lround(w))),
                               std::max(1, int(std::lround(h))), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, 160, 100);

    try {
      presenter_ = make_presenter(window_, presentation);
    } catch (const std::runtime_error& e) {
      throw WindowError(e.what());
    }
  }

  cursors_ = std::make_unique<Cursors>();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the window leaves no files behind
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the window sets the pointer's shape itself
  ImGui::StyleColorsDark();
  // Letters rasterised at the display's density stay sharp on high-density screens.
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  presenter_->output_size(dw, dh);
  const float density = std::max(1.0f, float(dw) / float(std::max(1, ww)));
  ImFontConfig font;
  font.SizePixels = std::round(13.0f * density);
  io.Fonts->AddFontDefault(&font);
  io.FontGlobalScale = 1.0f / density;
  // Whoever resizes it (a user, the window manager, a script), the window
  // stays within the largest size its buffers are made for.
  const int largest = std::max(160, int(MaxWindowSide / density));
  SDL_SetWindowMaximumSize(window_, largest, largest);
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  imgui_ready_ = true;
  init_overlay_renderer();

  fit_to_window();
  update_title();
}

// The inspector draws with the presenter's overlay renderer, which the
// window's surface replaces when it is resized.
void PanelWindow::init_overlay_renderer() {
  const bool stale = presenter_->overlay_renderer_stale();
  if (overlay_renderer_ready_ && !stale) return;
  // The inspector's font texture belongs to the old renderer: it goes first.
  if (overlay_renderer_ready_) ImGui_ImplSDLRenderer_Shutdown();
  overlay_renderer_ready_ = false;
  if (stale) {
    try {
      presenter_->renew_overlay_renderer();
    } catch (const std::runtime_error& e) {
      throw WindowError(e.what());
    }
  }
  ImGui_ImplSDLRenderer_Init(presenter_->overlay_renderer());
  overlay_renderer_ready_ = true;
}

bool PanelWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void PanelWindow::fit_to_window() {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  presenter_->output_size(dw, dh);
  pixels_per_unit_ = ww > 0 ? double(dw) / ww : 1.0;
  PanelView& view = session_->view();
  const Letterbox old = box_;
  box_ = fit_panel(view.width(), view.height(), dw, dh);
  // The bitmaps are prepared at the display's own scale, so nothing is scaled on the way to the screen.
  if (box_.scale != view.scale()) view.set_scale(box_.scale);
  box_.width = view.frame_width();
  box_.height = view.frame_height();
  if (box_.x != old.x || box_.y != old.y || box_.width != old.width || box_.height != old.height) {
    whole_due_ = true;
    present_reason_ = "resize";
  }
}

bool PanelWindow::pointer_on_frame(double& fx, double& fy) const {
  if (!pointer_inside_) return false;
  box_.window_to_frame(pointer_x_, pointer_y_, pixels_per_unit_, fx, fy);
  return box_.contains_frame_point(fx, fy);
}

void PanelWindow::handle_event(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      // Input may change what the inspector, the pointer's tooltip or the panel show.
      settle_frames_ = SettleFrames;
      if (!*present_reason_) present_reason_ = "input";
      break;
    default: break;
  }
  if (edit_event(e)) return;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          // The window's pixels were lost (uncovered, shown again): all of it is presented afresh.
          whole_due_ = true;
          present_reason_ = "expose";
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          whole_due_ = true;
          present_reason_ = "resize";
          break;
        case SDL_WINDOWEVENT_ENTER: pointer_inside_ = true; break;
        case SDL_WINDOWEVENT_LEAVE: pointer_inside_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A button let go elsewhere never reaches the window: a held knob stops here.
          if (pressed_on_panel_) session_->view().release();
          pressed_on_panel_ = false;
          break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      whole_due_ = true;
      present_reason_ = "expose";
      break;
    case SDL_MOUSEMOTION:
      pointer_inside_ = true;
      pointer_x_ = e.motion.x;
      pointer_y_ = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointer_inside_ = true;
      pointer_x_ = e.button.x;
      pointer_y_ = e.button.y;
      if (imgui_has_pointer()) break;  // a click on the inspector is the inspector's
      double fx = 0, fy = 0;
      if (!pointer_on_frame(fx, fy)) break;
      session_->view().press(fx, fy);
      pressed_on_panel_ = true;
      hover_.clicked();
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !pressed_on_panel_) break;
      session_->view().release();
      pressed_on_panel_ = false;
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      const auto action = action_for_key(e.key.keysym.sym, e.key.keysym.mod);
      // Keys typed into the inspector's fields are the inspector's; quitting always works.
      if (!action || (io.WantCaptureKeyboard && *action != WindowAction::Quit)) break;
      perform(*action);
      break;
    }
    default: break;
  }
}

void PanelWindow::perform(WindowAction action) {
  if (auto scale = direct_time_scale(action)) {
    controls_.pace.time_scale = *scale;
    return;
  }
  switch (action) {
    case WindowAction::ToggleLighting: controls_.night = !controls_.night; break;
    case WindowAction::TogglePause: controls_.pace.paused = !controls_.pace.paused; break;
    case WindowAction::TimeScaleUp: controls_.pace.time_scale = step_time_scale(controls_.pace.time_scale, +1); break;
    case WindowAction::TimeScaleDown: controls_.pace.time_scale = step_time_scale(controls_.pace.time_scale, -1); break;
    case WindowAction::Restart: controls_.restart = true; break;
    case WindowAction::ToggleFullscreen: SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); break;
    case WindowAction::Screenshot: panel_picture_due_ = true; break;
    case WindowAction::ToggleInspector: controls_.inspector = !controls_.inspector; break;
    case WindowAction::ToggleHotspots: controls_.hotspots = !controls_.hotspots; break;
    case WindowAction::ToggleEdit:
      if (pressed_on_panel_) session_->view().release();
      pressed_on_panel_ = false;
      edit_->toggle();
      break;
    case WindowAction::FloodDown:
    case WindowAction::FloodUp: controls_.flood = step_flood(controls_.flood, action == WindowAction::FloodUp ? +1 : -1); break;
    case WindowAction::Escape:
      if (fullscreen()) SDL_SetWindowFullscreen(window_, 0);
      else quit_ = true;
      break;
    case WindowAction::Quit: quit_ = true; break;
    default: break;
  }
}

void PanelWindow::move_pointer_to_panel_point(double px, double py) {
  double wx = 0, wy = 0;
  box_.panel_to_window(px, py, pixels_per_unit_, wx, wy);
  const int x = int(std::lround(wx)), y = int(std::lround(wy));
  // The system's pointer moves too, so that what follows the pointer (the
  // inspector, the tooltip's place) sees the same point.
  SDL_WarpMouseInWindow(window_, x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window_);
  e.motion.x = x;
  e.motion.y = y;
  handle_event(e);
}

void PanelWindow::dispatch_script(double until_s) {
  for (; next_step_ < script_.size() && script_[next_step_].time_s <= until_s + 1e-9; ++next_step_) {
    const ScriptStep& s = script_[next_step_];
    SDL_Event e{};
    switch (s.kind) {
      case ScriptStep::Kind::Move: move_pointer_to_panel_point(s.x, s.y); break;
      case ScriptStep::Kind::Press:
      case ScriptStep::Kind::Release:
        if (s.has_point) move_pointer_to_panel_point(s.x, s.y);
        e.type = s.kind == ScriptStep::Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = s.kind == ScriptStep::Kind::Press ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(pointer_x_));
        e.button.y = int(std::lround(pointer_y_));
        // Modifier keys the script holds with the press (Shift-click).
        if (s.modifiers) SDL_SetModState(SDL_Keymod(s.modifiers));
        handle_event(e);
        if (s.modifiers) SDL_SetModState(KMOD_NONE);
        break;
      case ScriptStep::Kind::Key:
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = s.key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(s.key);
        e.key.keysym.mod = s.modifiers;
        handle_event(e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        handle_event(e);
        break;
      case ScriptStep::Kind::Resize:
        SDL_SetWindowSize(window_, int(std::lround(s.x)), int(std::lround(s.y)));
        fit_to_window();
        break;
      case ScriptStep::Kind::Expose:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_);
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        handle_event(e);
        break;
      case ScriptStep::Kind::Screenshot: pictures_due_.push_back(s.path); break;
      case ScriptStep::Kind::Quit:
        quit_ = true;
        forced_quit_ = true;
        break;
      case ScriptStep::Kind::Field:
      case ScriptStep::Kind::Button:
      case ScriptStep::Kind::Palette: edit_step(s); break;
    }
  }
}

void PanelWindow::apply_controls() {
  PanelView& view = session_->view();
  const Lighting lighting = Lighting::at(controls_.night, controls_.flood);
  if (view.lighting() != lighting) view.set_lighting(lighting);
  if (controls_.restart) {
    if (pressed_on_panel_) view.release();
    pressed_on_panel_ = false;
    session_->restart();
    controls_.restart = false;
  }
  update_title();
}

void PanelWindow::update_title() {
  std::string title = WindowTitle;
  if (controls_.pace.paused) title += " (paused)";
  if (controls_.pace.time_scale != 1.0) title += " (time " + scale_text(controls_.pace.time_scale) + ")";
  // The flood light's level, which shows at night (and is kept by day).
  if (controls_.flood > 0)
    title += " (flood light " + std::to_string(int(std::lround(controls_.flood * 100))) + "%" +
             (controls_.night ? ")" : ", at night)");
  if (title != title_) {
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
  }
}

bool PanelWindow::imgui_has_pointer() const {
  // The last frame's hover is not asked: the pointer may have moved since.
  // An open popup takes the next click anywhere (to close itself), and a
  // widget being dragged keeps the pointer until it is let go.
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || ImGui::IsAnyItemActive()) return true;
  return pointer_inside_ && over_imgui_window(pointer_x_, pointer_y_);
}

void PanelWindow::update_pointer() {
  double fx = 0, fy = 0;
  const bool on_imgui = imgui_has_pointer();
  const bool on_panel = !on_imgui && pointer_on_frame(fx, fy);
  const PanelView& view = session_->view();
  if (on_imgui) cursors_->show_system(system_cursor_for(ImGui::GetMouseCursor()));
  else cursors_->show_gauge_cursor(on_panel && !edit_->active() ? view.cursor_at(fx, fy) : frame::Cursor::None);

  // Tooltips wait on the window's clock, like everything else the window times.
  const double now = clock_.step_time_s();
  hover_.observe(on_panel && !pressed_on_panel_ && !edit_->active() ? view.help_id_at(fx, fy) : 0, now);
  if (const uint32_t help = hover_.showing(now)) {
    const std::string text = view.tooltip_at(fx, fy);
    if (!text.empty()) {
      ImGui::BeginTooltip();
      ImGui::TextUnformatted(text.c_str());
      ImGui::EndTooltip();
    }
  }
}

void PanelWindow::draw_overlays() {
  // What the source has to tell (a click waiting for FlightGear, or dropped)
  // shows for a moment, and on stderr.
  for (const std::string& notice : session_->host().systems().take_notices()) {
    std::fprintf(stderr, "panel: %s\n", one_line(notice).c_str());
    toast_ = notice;
    toast_until_ms_ = SDL_GetTicks64() + ToastDuration_ms;
  }
  inspector_.draw(*session_, controls_, warnings_);
  draw_editor();
  update_pointer();
  if (session_->host().systems().link_lost()) {
    // The gauges keep their last state under it; it goes when lines come again.
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, 12), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    constexpr ImGuiWindowFlags Flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    const std::vector<std::string> status = session_->host().systems().link_status();
    if (ImGui::Begin("##link", nullptr, Flags))
      ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.3f, 1.0f), "Link lost (no line for %.0f s): %s; the gauges hold their last state",
                         flightgear::FlightGearSource::LostAfter_s, status.empty() ? "" : status.front().c_str());
    ImGui::End();
  }
  if (!toast_.empty() && SDL_GetTicks64() < toast_until_ms_) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 12), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    constexpr ImGuiWindowFlags Flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##toast", nullptr, Flags)) ImGui::TextUnformatted(toast_.c_str());
    ImGui::End();
  }
}

void PanelWindow::take_panel_picture() {
  if (!panel_picture_due_) return;
  panel_picture_due_ = false;
  const std::string path = new_screenshot_path(".");
  std::string error;
  if (write_surface_png(presented_.shown(), path, error)) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec).lexically_normal();
    toast_ = "Screenshot written to " + (ec ? path : full.string());
    std::printf("%s\n", toast_.c_str());
    std::fflush(stdout);
  } else {
    toast_ = "Screenshot failed: " + error;
    std::fprintf(stderr, "panel: %s\n", error.c_str());
  }
  toast_until_ms_ = SDL_GetTicks64() + ToastDuration_ms;
}

namespace {

// A fingerprint of what the overlays draw: their vertices, indices, textures
// and clip rectangles. Equal fingerprints draw equal pixels.
uint64_t fingerprint(const ImDrawData* data) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* bytes, size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (!data) return h;
  mix(&data->DisplayPos, sizeof data->DisplayPos);
  mix(&data->DisplaySize, sizeof data->DisplaySize);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    mix(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    mix(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : list->CmdBuffer) {
      mix(&c.ClipRect, sizeof c.ClipRect);
      mix(&c.TextureId, sizeof c.TextureId);
      mix(&c.ElemCount, sizeof c.ElemCount);
      mix(&c.IdxOffset, sizeof c.IdxOffset);
      mix(&c.VtxOffset, sizeof c.VtxOffset);
    }
  }
  return h;
}

// Where the overlays draw, one rectangle for each of their windows, in
// device pixels (a pixel wider all round for the edges' smoothing).
std::vector<ScreenRect> overlay_extent(const ImDrawData* data) {
  std::vector<ScreenRect> rects;
  if (!data) return rects;
  const ImVec2 scale = data->FramebufferScale, origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    if (list->VtxBuffer.Size == 0) continue;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const ImDrawVert& v : list->VtxBuffer) {
      x0 = std::min(x0, v.pos.x);
      y0 = std::min(y0, v.pos.y);
      x1 = std::max(x1, v.pos.x);
      y1 = std::max(y1, v.pos.y);
    }
    const int left = int(std::floor((x0 - origin.x) * scale.x)) - 1, top = int(std::floor((y0 - origin.y) * scale.y)) - 1;
    const int right = int(std::ceil((x1 - origin.x) * scale.x)) + 1, bottom = int(std::ceil((y1 - origin.y) * scale.y)) + 1;
    if (right > left && bottom > top) rects.push_back({left, top, right - left, bottom - top});
  }
  return rects;
}

}  // namespace

void PanelWindow::log_frame(const char* reason) {
  if (!frame_log_) return;
  // The real time beside the window's clock: a loop held up shows as a gap
  // there, while the clock only counts the updates it took.
  const double real_s = double(SDL_GetPerformanceCounter() - run_started_ticks_) / double(SDL_GetPerformanceFrequency());
  std::fprintf(frame_log_, "%.4f %s %.4f\n", clock_.step_time_s(), reason, real_s);
  std::fflush(frame_log_);
}

void PanelWindow::present_if_changed() {
  init_overlay_renderer();
  edit_->apply_pending();
  const std::vector<PanelView::Rect> dirty = session_->view().draw();
  const std::vector<PanelView::Rect>& changed = presented_.prepare(session_->view(), dirty, controls_.hotspots);

  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  draw_overlays();
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  OverlayPass overlays;
  const uint64_t hash = fingerprint(data);
  overlays.changed = hash != overlay_hash_;
  overlays.rects = overlay_extent(data);
  overlays.render = [data] { ImGui_ImplSDLRenderer_RenderDrawData(data); };

  // Input, an expose or a resize always get a frame; otherwise only a change does.
  const bool whole = whole_due_;
  if (!whole && !*present_reason_ && changed.empty() && !overlays.changed && pictures_due_.empty()) return;
  if (whole) presenter_->invalidate();
  const char* reason = whole || *present_reason_ ? present_reason_ : !changed.empty() ? "update" : "overlay";
  if (!*reason) reason = pictures_due_.empty() ? "overlay" : "picture";

  std::vector<std::string> errors;
  presenter_->present(presented_, changed, box_, overlays, pictures_due_, errors);
  pictures_due_.clear();
  for (const std::string& error : errors) {
    std::fprintf(stderr, "panel: %s\n", error.c_str());
    status_ = 1;
  }
  overlay_hash_ = hash;
  whole_due_ = false;
  present_reason_ = "";
  log_frame(reason);
}

int PanelWindow::run() {
  uint64_t last = SDL_GetPerformanceCounter();
  run_started_ticks_ = last;
  const double ticks_per_s = double(SDL_GetPerformanceFrequency());
  dispatch_script(0);
  while (true) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    fit_to_window();

    const uint64_t now = SDL_GetPerformanceCounter();
    clock_.add(double(now - last) / ticks_per_s);
    last = now;
    // A picture or the end asked for at some update shows exactly that update.
    while (!quit_ && pictures_due_.empty() && clock_.take()) {
      dispatch_script(clock_.step_time_s());
      // The window keeps its pace past a slow gauge, except at an update a picture shows.
      session_->view().set_frame_deadline(pictures_due_.empty());
      step_panel(*session_, controls_.pace, clock_.step_s());
    }
    if (served_) served_->pump();
    apply_controls();
    present_if_changed();
    take_panel_picture();
    if (quit_ && !may_quit()) quit_ = false;
    if (quit_) break;

    // Nothing more to do until an event arrives or the next update is due;
    // while the inspector settles after input, a display frame at most.
    double wait_s = clock_.until_next_s();
    if (settle_frames_ > 0) {
      --settle_frames_;
      wait_s = std::min(wait_s, DisplayFrame_s);
    }
    const int wait_ms = int(std::ceil(wait_s * 1000));
    if (wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms)) handle_event(e);
  }
  return status_;
}

}  // namespace panel
