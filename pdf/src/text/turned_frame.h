// The frame of text whose baseline is turned: positions rotated so that the
// text runs left to right along x with its lines stacked down y, as upright
// text does in page space. Lines are built there and the spans then get back
// their page-space origins, exactly as they came.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

struct PdfTextLine;

// A rotation by -angle. Quarter turns (within a millionth of a degree) use
// exact sines and cosines, so that a quarter-turned position is only
// swapped and negated.
struct TurnedFrame {
    double cos = 1;
    double sin = 0;

    static TurnedFrame for_angle(double degrees);
    // The point in the frame of the text.
    double frame_x(double x, double y) const { return x * cos + y * sin; }
    double frame_y(double x, double y) const { return y * cos - x * sin; }
};

// Moves spans into a turned frame and their origins back out afterwards.
// Reading order leaves x and y alone (it changes only text and width, and
// a merged span keeps its own origin), so each span is found again by its
// frame origin.
class FrameOrigins {
public:
    // Puts every span's origin into `frame`, remembering the page-space one.
    void enter(std::span<PdfTextSpan> spans, TurnedFrame frame);
    // Gives the spans of `lines` their page-space origins back.
    void leave(std::span<PdfTextLine> lines) const;

private:
    struct Origin {
        std::int64_t frame_x;  // total-order keys of the frame origin
        std::int64_t frame_y;
        double x;
        double y;
    };
    std::vector<Origin> m_origins;  // by frame origin
    TurnedFrame m_frame;
};

}  // namespace zarn::pdf
