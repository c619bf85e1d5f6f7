// The text-object, text-state, text-positioning and text-showing operators,
// and the glyph-width operators of Type 3 glyph procedures. The text matrices
// live in the run context, outside the graphics state, so q and Q leave them
// alone. Strings go to show_text, fonts to set_font.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

void begin_text_object(ContentInterpreter& run);  // BT
void end_text_object(ContentInterpreter& run);    // ET

// Tc, Tw, Tz, TL and Ts: stores one finite number, unchecked, in `field`.
void set_text_parameter(ContentInterpreter& run, double GraphicsState::*field);
void set_render_mode(ContentInterpreter& run);  // Tr
void select_font(ContentInterpreter& run);      // Tf

void move_text_position(ContentInterpreter& run);               // Td
void move_text_position_set_leading(ContentInterpreter& run);   // TD
void set_text_matrix(ContentInterpreter& run);                  // Tm
void move_to_next_line(ContentInterpreter& run);                // T*

void show_string(ContentInterpreter& run);                 // Tj
void next_line_show_string(ContentInterpreter& run);       // '
void next_line_show_spaced_string(ContentInterpreter& run);  // "
void show_positioned_strings(ContentInterpreter& run);     // TJ

void set_glyph_width(ContentInterpreter& run);           // d0
void set_glyph_width_and_box(ContentInterpreter& run);   // d1

}  // namespace zarn::pdf
