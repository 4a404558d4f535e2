// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal emulator (libvterm) that the tests feed with the bytes the
// front end writes, then read back as cells, colours and cursor.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Cp437.h"

namespace kavrek::testing {

// Runs terminal output through libvterm and lets a test ask what a user would see. feed() parses
// the bytes and updates the cell grid, while cursor properties and scrolling arrive through
// callbacks that write the public fields. Rows and columns count from 1 here and from 0 in
// libvterm. libvterm holds pointers to this object and its callback table, so it cannot be copied.
class Emulator {
 public:
  explicit Emulator(int rows = 24, int cols = 80) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      auto* self = static_cast<Emulator*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean != 0;
      if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = val->number;
      if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = val->boolean != 0;
      // Nonzero tells libvterm the property was accepted; otherwise it would not store the new
      // value.
      return 1;
    };
    callbacks_.sb_pushline = [](int, const VTermScreenCell*, void* user) {
      ++static_cast<Emulator*>(user)->scrolled;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Reset comes after the callbacks are set, so the cursor properties it reports reach the
    // fields.
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell cell(int row, int col) const {  // 1-based
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  char32_t glyph(int row, int col) const {
    // libvterm marks a cell never written with 0, read here as a blank.
    const char32_t g = cell(row, col).chars[0];
    return g == 0 ? U' ' : g;
  }
  // Takes a copy because the conversion overwrites its argument. Red 170 alone gives 0xAA0000.
  std::uint32_t rgb(VTermColor c) const {
    vterm_screen_convert_color_to_rgb(screen_, &c);
    return (static_cast<std::uint32_t>(c.rgb.red) << 16) | (static_cast<std::uint32_t>(c.rgb.green) << 8) |
           c.rgb.blue;
  }
  std::string rowText(int row) const {
    std::string out;
    for (int c = 1; c <= cols_; ++c) out += cp437::utf8(glyph(row, c));
    return out;
  }
  // The whole screen as UTF-8 text, one line per row.
  std::string text() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += rowText(r) + "\n";
    return out;
  }
  // Rows are joined by newlines, so text wrapped across two rows is not found.
  bool shows(std::string_view utf8) const { return text().find(utf8) != std::string::npos; }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

  bool cursorVisible = true;
  int cursorShape = 0;
  bool cursorBlink = false;
  int scrolled = 0;

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace kavrek::testing
