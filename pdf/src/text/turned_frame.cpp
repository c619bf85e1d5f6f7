/*
 * Rotates span origins into the frame of a turned baseline and restores them once lines are built.
 * for_angle supplies the rotation, enter rewrites the origins while keeping a sorted table of the
 * originals, and leave looks up each span by its frame origin. enter must run before leave, and
 * each call of it replaces the table of the one before.
 */
#include "pdf/src/text/turned_frame.h"

#include "pdf/src/text/line_building.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn::pdf {

namespace {

// Turns within this many degrees of a quarter turn are taken as exact.
constexpr double quarter_turn_slack = 1e-6;

}  // namespace

TurnedFrame TurnedFrame::for_angle(double degrees) {
    // A NaN or infinite angle gives the default frame, which leaves positions as they are.
    if (!std::isfinite(degrees))
        return TurnedFrame{};
    const double quarters = std::round(degrees / 90.0);
    if (std::fabs(degrees - quarters * 90.0) <= quarter_turn_slack) {
        // fmod brings the count into the range of the cast, and the added 4 makes negative turns
        // positive: -90 degrees gives -1, then 3, the same case as 270.
        switch (((std::int64_t(std::fmod(quarters, 4.0)) % 4) + 4) % 4) {
        case 1: return TurnedFrame{0, 1};
        case 2: return TurnedFrame{-1, 0};
        case 3: return TurnedFrame{0, -1};
        default: return TurnedFrame{};
        }
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return TurnedFrame{std::cos(radians), std::sin(radians)};
}

namespace {

bool origin_less(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    return ax != bx ? ax < bx : ay < by;
}

}  // namespace

void FrameOrigins::enter(std::span<PdfTextSpan> spans, TurnedFrame frame) {
    m_frame = frame;
    m_origins.clear();
    m_origins.reserve(spans.size());
    for (PdfTextSpan& span : spans) {
        const double x = frame.frame_x(span.x, span.y);
        const double y = frame.frame_y(span.x, span.y);
        m_origins.push_back(Origin{total_order_key(x), total_order_key(y), span.x, span.y});
        span.x = x;
        span.y = y;
    }
    // leave searches with the same comparison, so the table must stay in this order.
    std::sort(m_origins.begin(), m_origins.end(), [](const Origin& a, const Origin& b) {
        return origin_less(a.frame_x, a.frame_y, b.frame_x, b.frame_y);
    });
}

void FrameOrigins::leave(std::span<PdfTextLine> lines) const {
    for (PdfTextLine& line : lines) {
        for (PdfTextSpan& span : line.spans) {
            const std::int64_t kx = total_order_key(span.x);
            const std::int64_t ky = total_order_key(span.y);
            auto found = std::lower_bound(m_origins.begin(), m_origins.end(), std::pair{kx, ky},
                                          [](const Origin& a, const std::pair<std::int64_t, std::int64_t>& key) {
                                              return origin_less(a.frame_x, a.frame_y, key.first, key.second);
                                          });
            // Spans that share a frame origin all get the same entry's page origin.
            if (found != m_origins.end() && found->frame_x == kx && found->frame_y == ky) {
                span.x = found->x;
                span.y = found->y;
                continue;
            }
            // A span whose origin the reading order changed: turned back.
            const double x = span.x * m_frame.cos - span.y * m_frame.sin;
            const double y = span.x * m_frame.sin + span.y * m_frame.cos;
            // Stored only now, because computing y still needs the frame x.
            span.x = x;
            span.y = y;
        }
    }
}

}  // namespace zarn::pdf
