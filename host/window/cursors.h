// The pointer's shapes: the system's arrow and hand, small painted arrows for
// the areas that step a value up or down, and the shapes the inspector asks
// for. A shape is set only when it changes, so the pointer never flickers.
#pragma once

#include <SDL.h>

#include "frame/mouse.h"

namespace panel {

class Cursors {
 public:
  Cursors();
  ~Cursors();
  Cursors(const Cursors&) = delete;
  Cursors& operator=(const Cursors&) = delete;

  // The pointer of a gauge's mouse area.
  void show_gauge_cursor(frame::Cursor cursor);
  // One of the system's shapes (the inspector's text fields, edges and so on).
  void show_system(SDL_SystemCursor shape);

 private:
  void show(SDL_Cursor* cursor);

  SDL_Cursor* system_[SDL_NUM_SYSTEM_CURSORS] = {};
  SDL_Cursor* up_arrow_ = nullptr;
  SDL_Cursor* down_arrow_ = nullptr;
  SDL_Cursor* current_ = nullptr;
};

}  // namespace panel
