/*
 * Paints a gauge element by element, in the order of the module's descriptions, onto a Cairo
 * context, and can write the result to a PNG. draw() first lets retint() drop night surfaces made
 * for another lighting, then fetches bitmaps through prepared() and hands strings to
 * draw_string(), which takes its face from font() and its cells from lay_out_text(). Surfaces and
 * fonts are cached in the renderer and freed by its destructor. The const queries, element_boxes()
 * above all, predict what draw() would touch, so their conditions and geometry must change
 * together with it.
 */
#include "renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace panel {

namespace {

// A null tint leaves the colour as it is; otherwise each channel is multiplied by its own factor,
// in the order red, green, blue.
void set_rgb(cairo_t* cr, uint32_t rgb, const double* tint = nullptr) {
  double c[3] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  if (tint)
    for (int i = 0; i < 3; ++i) c[i] *= tint[i];
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
}

}  // namespace

// The module is kept by reference, so it must outlive the renderer. A scale that is zero, negative
// or NaN fails the test and becomes 1.
GaugeRenderer::GaugeRenderer(const ModuleRecord& module, double scale)
    : module_(module), scale_(scale > 0 ? scale : 1.0), font_options_(cairo_font_options_create()) {
  // Each glyph is placed by its cell, so no advance needs rounding to pixels.
  cairo_font_options_set_hint_metrics(font_options_, CAIRO_HINT_METRICS_OFF);
}

GaugeRenderer::~GaugeRenderer() {
  // The cache also holds null entries for ids without a bitmap; cairo_surface_destroy ignores
  // null.
  for (auto& [key, s] : surfaces_) cairo_surface_destroy(s);
  for (auto& [key, f] : fonts_) cairo_font_face_destroy(f.face);
  cairo_font_options_destroy(font_options_);
}

// The small subtraction keeps floating-point noise from adding a pixel: a width of 100 at scale
// 1.1 comes out just above 110, which ceil alone would turn into 111.
int GaugeRenderer::width_px() const { return int(std::ceil(module_.background_size().width * scale_ - 1e-9)); }
int GaugeRenderer::height_px() const { return int(std::ceil(module_.background_size().height * scale_ - 1e-9)); }

// Bright wins over Luminous, and by day neither matters. Day here means untinted, so a Bright
// element shares its surface between day and night.
GaugeRenderer::Tint GaugeRenderer::tint_for(uint32_t flags, Lighting lighting) const {
  if (lighting == Lighting::Day || (flags & frame::ImageFlags::Bright)) return Tint::Day;
  return (flags & frame::ImageFlags::Luminous) ? Tint::NightLuminous : Tint::NightPanel;
}

// Returns the cached surface for this combination, making it at first use. The renderer keeps
// ownership, so callers must not destroy it. The tint factors come from lighting_ and not from an
// argument, so retint() has to run before a night surface is asked for.
cairo_surface_t* GaugeRenderer::prepared(int32_t id, bool transparent, Tint tint) {
  auto key = std::make_tuple(id, transparent, tint);
  if (auto it = surfaces_.find(key); it != surfaces_.end()) return it->second;
  const Bitmap* b = module_.bitmap(id);
  // The null is stored too, so a missing bitmap is looked up in the module once per key.
  if (!b) return surfaces_[key] = nullptr;
  const std::array<double, 3> factors =
      tint == Tint::NightPanel ? unlit_factors(lighting_) : luminous_factors(lighting_);
  const double* factor = tint == Tint::Day ? nullptr : factors.data();
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->width, b->height);
  unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < b->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < b->width; ++x) {
      uint32_t c = b->at(x, y);
      // The key colour is tested before tinting. A dark pixel that the tint rounds down to 0
      // therefore stays opaque black and does not become a hole.
      if (c == 0 && transparent) {
        row[x] = 0;
        continue;
      }
      if (factor) {
        // Adding 0.5 before the cast rounds to nearest: 101 at a factor of 0.5 gives 51. The
        // channels are packed without a clamp, so the factors must not exceed 1.
        uint32_t r = uint32_t(((c >> 16) & 0xFF) * factor[0] + 0.5), g = uint32_t(((c >> 8) & 0xFF) * factor[1] + 0.5),
                 bl = uint32_t((c & 0xFF) * factor[2] + 0.5);
        c = r << 16 | g << 8 | bl;
      }
      // With full alpha the premultiplied colour equals the plain one, so no further
      // multiplication is needed.
      row[x] = 0xFF000000u | c;
    }
  }
  // The pixels were written behind Cairo's back; it must be told before the surface serves as a
  // source.
  cairo_surface_mark_dirty(source);
  cairo_surface_t* result = source;
  if (scale_ != 1.0) {
    // prepared_size() repeats this rounding and its minimum of one pixel; the two must agree or
    // the boxes no longer match what is drawn.
    const int w = std::max(1, int(std::lround(b->width * scale_)));
    const int h = std::max(1, int(std::lround(b->height * scale_)));
    result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(result);
    // The ratio of the rounded size is used, not scale_, so the bitmap fills its surface exactly:
    // 15 pixels at scale 1.5 become 23, a factor of 23/15.
    cairo_scale(cr, double(w) / b->width, double(h) / b->height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), scale_ > 1.0 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    // Samples beyond the edge repeat the border pixels; without this the rim would blend with
    // transparency and turn faint.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
  }
  return surfaces_[key] = result;
}

cairo_surface_t* GaugeRenderer::resource_plus(int32_t id, int64_t step, bool transparent, Tint tint) {
  // A bitmap id past the range of ids is no bitmap of the module.
  const int64_t sum = int64_t(id) + step;
  // The sum is made in 64 bits so that it cannot wrap round to the id of some other bitmap before
  // this test.
  if (sum < INT32_MIN || sum > INT32_MAX) return nullptr;
  return prepared(int32_t(sum), transparent, tint);
}

// Weights fall into two classes, regular and bold from 600 up, so 400 and 500 share one entry. The
// returned reference stays valid while other fonts are added, because a std::map does not move its
// nodes.
const GaugeRenderer::Font& GaugeRenderer::font(const char* face, uint32_t weight) {
  auto key = std::make_pair(std::string(face), weight >= 600);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // The entry exists before it is measured, so if measuring fails it keeps the default metrics of
  // FontMetrics and is not tried again.
  Font& f = fonts_[key];
  // Face names resolve through fontconfig: "Courier New" finds a metric-compatible monospace face.
  f.face = cairo_toy_font_face_create(face[0] ? face : "monospace", CAIRO_FONT_SLANT_NORMAL,
                                      key.second ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // Measured large and scaled down, so the fixed-point rounding of small sizes does not enter.
  constexpr double MeasureEm = 256;
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, MeasureEm, MeasureEm);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(f.face, &size, &identity, font_options_);
  if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(scaled, &fe);
    double widest = 0;
    char one[2] = {0, 0};
    // Covers the printable ASCII characters, 0x20 to 0x7E; the widest one sets the advance, so a
    // proportional face fits its cells as well.
    for (char c = 0x20; c < 0x7F; ++c) {
      one[0] = c;
      cairo_text_extents_t te;
      cairo_scaled_font_text_extents(scaled, one, &te);
      widest = std::max(widest, te.x_advance);
    }
    // Dividing by the measuring size gives values per em: a widest advance of 128 is stored as
    // 0.5.
    if (widest > 0 && fe.ascent + fe.descent > 0)
      f.metrics = {.advance = widest / MeasureEm, .ascent = fe.ascent / MeasureEm, .descent = fe.descent / MeasureEm};
  }
  cairo_scaled_font_destroy(scaled);
  return f;
}

namespace {

// One byte of the text as UTF-8, the byte taken as Latin-1; empty for
// control characters, which take their cell but show nothing.
std::string utf8_of(unsigned char c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return {};
  if (c < 0x80) return std::string(1, char(c));
  // Two bytes are enough up to 0xFF: 0xE9 becomes 0xC3 0xA9, its top two bits in the first byte
  // and the low six in the second.
  return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
}

// A point moved to the nearest whole device pixel: glyphs stay sharp at every
// scale and fall on the same pixels whichever redraw paints them.
void snap_to_device_pixel(cairo_t* cr, double& x, double& y) {
  // Rounding has to happen in device space, where the translation of the context is included, and
  // the result goes back to user space for cairo_move_to.
  cairo_user_to_device(cr, &x, &y);
  x = std::round(x);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
}

}  // namespace

// Fills the string's box, then draws the characters one by one in their cells. Appends its box to
// earlier_boxes for the strings that follow.
void GaugeRenderer::draw_string(cairo_t* cr, const ElementDescription& e, const ElementDisplay& d, Lighting lighting,
                                std::vector<Box>& earlier_boxes) {
  const StringStyle& s = e.string;
  const Tint kind = tint_for(e.image_flags, lighting);
  const std::array<double, 3> factors = kind == Tint::NightPanel ? unlit_factors(lighting) : luminous_factors(lighting);
  const double* tint = kind == Tint::Day ? nullptr : factors.data();
  const double x = e.position.x * scale_, y = e.position.y * scale_;
  const double w = s.box.width * scale_, h = s.box.height * scale_;
  // Boxes overlap where a gauge packs its lines tightly (a rule just above a
  // frequency): a box's fill leaves the boxes of the strings drawn before it
  // alone, so it never shaves the tops off their characters.
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Box& b : earlier_boxes) {
    // Boxes that merely touch do not overlap and need no clip.
    if (b.x >= x + w || b.x + b.w <= x || b.y >= y + h || b.y + b.h <= y) continue;
    // Under the even-odd rule the area inside both rectangles counts twice and so falls outside
    // the clip. Successive clips intersect, so each earlier box takes its own piece out of the
    // fill.
    cairo_rectangle(cr, x, y, w, h);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
  }
  cairo_rectangle(cr, x, y, w, h);
  set_rgb(cr, s.background_rgb, tint);
  cairo_fill(cr);
  cairo_restore(cr);
  // Recorded after the fill, so the string does not exclude itself, and before the return for an
  // empty text, whose filled box needs the same protection.
  earlier_boxes.push_back({x, y, w, h});
  // No more than the declared length is drawn, whatever the display says.
  const size_t length = std::min<size_t>(d.text.size(), s.max_chars);
  if (length == 0) return;
  const Font& f = font(s.font_face.c_str(), s.font_weight);
  const TextGrid grid = lay_out_text(x, y, w, h, s.max_chars, length, s.draw_text_flags, f.metrics);
  // A box without width or height gives an em of 0, and there is nothing to draw; the negated test
  // also catches NaN.
  if (!(grid.em > 0)) return;
  cairo_save(cr);
  // This clip is the whole box, without the cut-outs of the fill: glyphs may be drawn over an
  // earlier string's box, but not outside their own.
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_font_face(cr, f.face);
  cairo_set_font_options(cr, font_options_);
  cairo_set_font_size(cr, grid.em);
  // Which characters are lit, marked once per range (its ends cut to the text).
  std::vector<int> lit_from(length + 1, 0);
  for (auto [first, last] : d.highlight) {
    if (last < first || last < 0 || size_t(first) >= length) continue;
    // Marks only where a range begins and where it has ended; the running sum below gives the
    // number of ranges covering a character. In a text of 5, a range 3 to 9 adds 1 at index 3 and
    // takes it off at index 5, the spare last slot. Overlapping ranges simply add up.
    ++lit_from[size_t(std::max(first, 0))];
    --lit_from[std::min(size_t(last) + 1, length)];
  }
  int ranges_here = 0;
  for (size_t i = 0; i < length; ++i) {
    // Must come before the skip of blanks below, or a range that starts or ends on a space would
    // be miscounted from there on.
    ranges_here += lit_from[i];
    const std::string glyph = utf8_of(static_cast<unsigned char>(d.text[i]));
    if (glyph.empty() || glyph == " ") continue;
    const bool lit = ranges_here > 0;
    set_rgb(cr, lit ? s.highlight_rgb : s.foreground_rgb, tint);
    cairo_text_extents_t te;
    cairo_text_extents(cr, glyph.c_str(), &te);
    // Half the space left over goes on each side: in a cell 10 wide, an advance of 6 starts the
    // glyph 2 from the cell's left edge.
    double pen = grid.cell_left(i) + (grid.cell_width - te.x_advance) / 2, baseline = grid.baseline;
    snap_to_device_pixel(cr, pen, baseline);
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, glyph.c_str());
  }
  cairo_restore(cr);
}

// A change to day returns at once and leaves lighting_ alone, so coming back to the same night
// lighting finds its surfaces still in the cache.
void GaugeRenderer::retint(Lighting lighting) {
  if (!lighting.night || lighting == lighting_) return;
  // The night surfaces were tinted for another flood light: made afresh.
  for (auto it = surfaces_.begin(); it != surfaces_.end();) {
    if (std::get<2>(it->first) == Tint::Day) {
      ++it;
      continue;
    }
    if (it->second) cairo_surface_destroy(it->second);
    // erase returns the next entry, which keeps the loop valid while it removes.
    it = surfaces_.erase(it);
  }
  lighting_ = lighting;
}

void GaugeRenderer::draw(cairo_t* cr, const std::vector<ElementDisplay>& display, Lighting lighting) {
  draw(cr, display, lighting, Span{});
}

// Takes a 64-bit id so that callers can add a state or an offset without overflow. On false, w and
// h are left untouched.
bool GaugeRenderer::prepared_size(int64_t id, int& w, int& h) const {
  if (id < INT32_MIN || id > INT32_MAX) return false;
  const Bitmap* b = module_.bitmap(int32_t(id));
  if (!b) return false;
  // As prepared() makes it.
  w = scale_ != 1.0 ? std::max(1, int(std::lround(b->width * scale_))) : b->width;
  h = scale_ != 1.0 ? std::max(1, int(std::lround(b->height * scale_))) : b->height;
  return true;
}

namespace {

// What filtering may reach past a bitmap's or a fill's own bounds (a
// bilinear sample at a fractional place reads its neighbour), and a pixel
// more for the rounding of the sums that place it.
constexpr int FilterReach_px = 2;

void add_box(double x0, double y0, double x1, double y1, std::vector<cairo_rectangle_int_t>& out) {
  // Written as negations so that NaN bounds are dropped along with empty boxes.
  if (!(x1 > x0) || !(y1 > y0)) return;
  // Boxes far off any picture are held where int arithmetic is safe.
  constexpr double Far = 1 << 30;
  // Rounds outwards, then widens: a span from 10.2 to 20.7 becomes 8 to 23, a width of 15.
  x0 = std::clamp(std::floor(x0), -Far, Far) - FilterReach_px;
  y0 = std::clamp(std::floor(y0), -Far, Far) - FilterReach_px;
  x1 = std::clamp(std::ceil(x1), -Far, Far) + FilterReach_px;
  y1 = std::clamp(std::ceil(y1), -Far, Far) + FilterReach_px;
  out.push_back({int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
}

// A needle with a non-finite angle is not drawn, so two such angles look the same, although NaN
// never equals itself.
bool same_angle(double a, double b) { return a == b || (!std::isfinite(a) && !std::isfinite(b)); }

}  // namespace

// Compares only the field that draw() reads for the element's kind. An index past the descriptions
// is never drawn, so any two displays of it are alike.
bool GaugeRenderer::draws_alike(size_t i, const ElementDisplay& a, const ElementDisplay& b) const {
  if (a.drawn != b.drawn) return false;
  if (!a.drawn) return true;
  const auto& elements = module_.descriptions();
  if (i >= elements.size()) return true;
  switch (elements[i].kind) {
    case frame::ElementKind::StaticImage:
      return true;
    case frame::ElementKind::Icon:
      return a.state == b.state;
    case frame::ElementKind::Needle:
      return same_angle(a.angle_deg, b.angle_deg);
    case frame::ElementKind::String:
      return a.text == b.text && a.highlight == b.highlight;
    case frame::ElementKind::MovingImage:
      return a.offset_x == b.offset_x && a.offset_y == b.offset_y;
  }
  // A kind not handled above counts as changed, which costs a redraw but cannot leave old pixels
  // standing.
  return false;
}

bool GaugeRenderer::turns(size_t i, const ElementDisplay& d) const {
  const auto& elements = module_.descriptions();
  return i < elements.size() && elements[i].kind == frame::ElementKind::Needle && d.drawn && std::isfinite(d.angle_deg);
}

bool GaugeRenderer::fills_box(size_t i) const {
  const auto& elements = module_.descriptions();
  return i < elements.size() && elements[i].kind == frame::ElementKind::String;
}

// Stops at the first element of another kind. A static image after, say, a needle is not counted,
// since what lies beneath it can change.
size_t GaugeRenderer::unchanging_elements() const {
  const auto& elements = module_.descriptions();
  size_t n = 0;
  while (n < elements.size() && elements[n].kind == frame::ElementKind::StaticImage) ++n;
  return n;
}

// Appends to out without clearing it. Each case repeats the conditions under which draw() paints
// that kind; a box missing here would make a partial redraw skip the element and leave old pixels
// behind.
void GaugeRenderer::element_boxes(size_t i, const ElementDisplay& d, double ox, double oy,
                                  std::vector<cairo_rectangle_int_t>& out) const {
  const auto& elements = module_.descriptions();
  if (!d.drawn || i >= elements.size()) return;
  const ElementDescription& e = elements[i];
  const double x = ox + e.position.x * scale_, y = oy + e.position.y * scale_;
  int w = 0, h = 0;
  switch (e.kind) {
    case frame::ElementKind::StaticImage:
      if (prepared_size(e.resource_id, w, h)) add_box(x, y, x + w, y + h, out);
      return;
    case frame::ElementKind::Icon:
      if (!d.state || *d.state < 0 || uint32_t(*d.state) >= e.state_count) return;
      if (prepared_size(int64_t(e.resource_id) + *d.state, w, h)) add_box(x, y, x + w, y + h, out);
      return;
    case frame::ElementKind::Needle: {
      if (!std::isfinite(d.angle_deg) || !prepared_size(e.resource_id, w, h)) return;
      // The needle bitmap, pointing right, turned about its pivot: covered
      // by the bounds of pieces along its length, so a long thin needle
      // leaves most of its dial alone.
      const double a = (std::fmod(d.angle_deg, 360.0) - 90.0) * M_PI / 180.0;
      // Cairo's y axis points down, so an angle of 0 becomes -90 degrees and points up, while 90
      // becomes 0 and points right, as the bitmap does.
      const double c = std::cos(a), s = std::sin(a);
      const double px = e.pivot.x * scale_, py = e.pivot.y * scale_;
      // A piece is about twice as long as the needle is thick, but at least 16 pixels: a needle of
      // 200 by 10 gives 10 pieces. The limit of 24 bounds the number of boxes.
      const int pieces = std::clamp(int(std::ceil(double(w) / std::max(16.0, 2.0 * h))), 1, 24);
      for (int k = 0; k < pieces; ++k) {
        // Distances along the needle are counted from the pivot, and neighbouring pieces share an
        // end, so no gap opens between them. With 200 pixels, 10 pieces and a pivot at 20, the
        // first runs from -20 to 0 and the last from 160 to 180.
        const double u0 = double(w) * k / pieces - px, u1 = double(w) * (k + 1) / pieces - px;
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (double u : {u0, u1})
          for (double v : {-py, double(h) - py}) {
            // The same rotation that cairo_rotate applies in draw(), worked out for each corner of
            // the piece.
            const double dx = x + u * c - v * s, dy = y + u * s + v * c;
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
          }
        add_box(x0, y0, x1, y1, out);
      }
      return;
    }
    case frame::ElementKind::String:
      add_box(x, y, x + e.string.box.width * scale_, y + e.string.box.height * scale_, out);
      return;
    case frame::ElementKind::MovingImage:
      // The strip shows through its window only.
      if (prepared_size(int64_t(e.resource_id) + frame::MovingImageMaskOffset, w, h)) add_box(x, y, x + w, y + h, out);
      return;
  }
}

void GaugeRenderer::draw(cairo_t* cr, const std::vector<ElementDisplay>& display, Lighting lighting, Span span,
                         const cairo_rectangle_int_t* only, double origin_x, double origin_y) {
  // Has to precede any call of prepared(), which tints with the stored lighting.
  retint(lighting);
  const auto& elements = module_.descriptions();
  std::vector<Box> string_boxes;
  std::vector<cairo_rectangle_int_t> boxes;
  // The display may be shorter or longer than the descriptions; only indices present in both are
  // read.
  const size_t end = std::min({display.size(), elements.size(), span.last});
  for (size_t i = 0; i < end; ++i) {
    const ElementDisplay& d = display[i];
    if (!d.drawn) continue;
    const ElementDescription* e = &elements[i];
    // Elements before the span are still visited, not jumped over, because their strings must
    // leave their boxes in string_boxes.
    bool skip = i < span.first;
    if (!skip && only) {
      boxes.clear();
      element_boxes(i, d, origin_x, origin_y, boxes);
      // An element without boxes meets nothing and is skipped, which is right, as it would paint
      // nothing.
      skip = std::none_of(boxes.begin(), boxes.end(), [&](const cairo_rectangle_int_t& b) {
        return b.x < only->x + only->width && only->x < b.x + b.width && b.y < only->y + only->height && only->y < b.y + b.height;
      });
    }
    if (skip) {
      // A string not drawn still keeps the strings after it off its box.
      if (e->kind == frame::ElementKind::String)
        string_boxes.push_back({e->position.x * scale_, e->position.y * scale_, e->string.box.width * scale_,
                                e->string.box.height * scale_});
      continue;
    }
    const bool transparent = (e->image_flags & frame::ImageFlags::Transparent) != 0;
    const Tint tint = tint_for(e->image_flags, lighting);
    const double x = e->position.x * scale_, y = e->position.y * scale_;
    // The kind, the bitmaps and the places come from the description taken
    // at load; of the display only what it shows is read, and only within
    // what drawing takes.
    switch (e->kind) {
      case frame::ElementKind::StaticImage:
        if (cairo_surface_t* s = prepared(e->resource_id, transparent, tint)) {
          cairo_set_source_surface(cr, s, x, y);
          cairo_paint(cr);
        }
        break;
      case frame::ElementKind::Icon:
        // The states are consecutive bitmap ids starting at resource_id: with a state_count of 4,
        // states 0 to 3 are drawn and an absent or other state draws nothing.
        if (!d.state || *d.state < 0 || uint32_t(*d.state) >= e->state_count) break;
        if (cairo_surface_t* s = resource_plus(e->resource_id, *d.state, transparent, tint)) {
          cairo_set_source_surface(cr, s, x, y);
          cairo_paint(cr);
        }
        break;
      case frame::ElementKind::Needle:
        if (!std::isfinite(d.angle_deg)) break;
        if (cairo_surface_t* s = prepared(e->resource_id, transparent, tint)) {
          cairo_save(cr);
          cairo_translate(cr, x, y);
          // Needle bitmaps point to the right; the angle is measured from straight up.
          cairo_rotate(cr, (std::fmod(d.angle_deg, 360.0) - 90.0) * M_PI / 180.0);
          // Shifts the bitmap so that its pivot lies on the origin, which the translation put at
          // the element's position; the rotation then turns about it.
          cairo_set_source_surface(cr, s, -e->pivot.x * scale_, -e->pivot.y * scale_);
          // The filter belongs to the pattern made by cairo_set_source_surface, so it has to be
          // set after that call.
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
          cairo_paint(cr);
          cairo_restore(cr);
        }
        break;
      case frame::ElementKind::String:
        draw_string(cr, *e, d, lighting, string_boxes);
        break;
      case frame::ElementKind::MovingImage: {
        cairo_surface_t* strip = prepared(e->resource_id, transparent, tint);
        // Only the window's alpha matters to the mask, so it needs no tint. It is always prepared
        // with the key colour transparent: those pixels hide the strip, the others let it through.
        cairo_surface_t* window = resource_plus(e->resource_id, frame::MovingImageMaskOffset, true, Tint::Day);
        if (!strip || !window) break;
        constexpr int Travel = 1 << 16;  // past any strip
        // The clamp also keeps the negation below from overflowing, as it would for the smallest
        // int.
        const int ox = std::clamp(d.offset_x, -Travel, Travel), oy = std::clamp(d.offset_y, -Travel, Travel);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The shifted strip is first drawn into a group, which then becomes the source for the
        // mask, so strip and window can have different places. An offset of 30 at scale 2 moves
        // the strip 60 device pixels to the left under a window that stays put.
        cairo_push_group(cr);
        cairo_set_source_surface(cr, strip, -ox * scale_, -oy * scale_);
        cairo_paint(cr);
        cairo_pop_group_to_source(cr);
        cairo_mask_surface(cr, window, 0, 0);
        cairo_restore(cr);
        break;
      }
    }
  }
}

bool write_gauge_png(const ModuleRecord& module, const std::vector<ElementDisplay>& display, double scale, Lighting lighting,
                     int64_t backdrop, const std::string& path, std::string& error) {
  GaugeRenderer renderer(module, scale);
  // At least one pixel each way, so a module with an empty background still yields a picture.
  const int w = std::max(1, renderer.width_px()), h = std::max(1, renderer.height_px());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  if (backdrop >= 0) {
    set_rgb(cr, uint32_t(backdrop));
    cairo_paint(cr);
    // Darkens the backdrop alone, so it must run before the gauge is drawn; the gauge's own
    // bitmaps carry their night tint already.
    darken_for_night(cr, lighting);
  }
  renderer.draw(cr, display, lighting);
  // A Cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers the whole picture. It must be read before the context is destroyed.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (drawn != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    error = module.name() + ": drawing failed (Cairo: " + cairo_status_to_string(drawn) + ")";
    return false;
  }
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = path + ": cannot write the picture (" + cairo_status_to_string(status) + ")";
    return false;
  }
  return true;
}

}  // namespace panel
