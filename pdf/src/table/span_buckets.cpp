#include "pdf/src/table/span_buckets.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarn::pdf {

namespace {

constexpr double band_height = 50.0;
constexpr std::size_t max_bands = 100000;

// The band of a baseline `offset` above the lowest one: NaN and negative
// quotients fall into band 0, everything beyond the last band into it.
std::size_t band_of(double offset, std::size_t band_count) {
    auto band = saturating_cast<std::int64_t>(offset / band_height);
    if (band <= 0)
        return 0;
    return std::min(band_count - 1, std::size_t(band));
}

}  // namespace

BaselineRange text_baseline_range(std::span<const PdfTextSpan> spans) {
    BaselineRange range{std::nan(""), std::nan("")};
    for (const PdfTextSpan& span : spans) {
        if (span.text.empty())
            continue;
        range.low = fold_min(range.low, span.y);
        range.high = fold_max(range.high, span.y);
    }
    return range;
}

SpanBuckets bucket_spans_by_y(std::span<const PdfTextSpan> spans) {
    SpanBuckets buckets;
    const auto [low, high] = text_baseline_range(spans);
    if (!std::isfinite(low) || !std::isfinite(high))
        return buckets;
    // The spread can overflow to infinity; far-apart baselines share the
    // last band rather than growing the index without bound.
    double spread = std::ceil((high - low) / band_height);
    std::size_t band_count = max_bands;
    if (spread >= 0 && spread < double(max_bands))
        band_count = std::size_t(saturating_cast<std::int64_t>(spread)) + 1;

    // Count first, so every band is allocated once at its final size; each
    // span's band is worked out once, in the count.
    std::vector<std::uint32_t> counts(band_count, 0);
    std::vector<std::uint32_t> band_of_span(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].text.empty())
            continue;
        const std::size_t band = band_of(spans[i].y - low, band_count);
        band_of_span[i] = std::uint32_t(band);
        ++counts[band];
    }
    buckets.bands.resize(band_count);
    for (std::size_t b = 0; b < band_count; ++b)
        buckets.bands[b].reserve(counts[b]);
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (!spans[i].text.empty())
            buckets.bands[band_of_span[i]].push_back(i);
    buckets.base_y = low;
    return buckets;
}

BandRange band_range(const SpanBuckets& buckets, double lo, double hi) {
    if (buckets.bands.empty())
        return {};
    auto last_band = std::int64_t(buckets.bands.size() - 1);
    auto clamp = [&](double value) {
        return std::size_t(std::clamp(saturating_cast<std::int64_t>(value), std::int64_t(0), last_band));
    };
    BandRange range;
    range.first = clamp(std::floor((lo - buckets.base_y) / band_height));
    range.last = clamp(std::ceil((hi - buckets.base_y) / band_height));
    if (range.first > range.last)
        return {};
    return range;
}

}  // namespace zarn::pdf

namespace zarn::pdf {

BandRange bands_reached(const SpanBuckets& buckets, std::span<const PdfTable> tables) {
    if (buckets.bands.empty())
        return {};
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const PdfTable& table : tables)
        for (const PdfTableRow& row : table.rows)
            for (const PdfTableCell& cell : row.cells) {
                if (cell.bbox.y0 != cell.bbox.y0 || cell.bbox.y1 != cell.bbox.y1)
                    return BandRange{0, buckets.bands.size() - 1};
                low = std::min(low, cell.bbox.y0);
                high = std::max(high, cell.bbox.y1);
            }
    // band_range is monotone in both bounds, so a cell's bands lie within
    // those of the lowest foot and the highest top.
    return band_range(buckets, low, high);
}

BaselineBands order_bands_by_baseline(const SpanBuckets& buckets, std::span<const PdfTextSpan> spans,
                                      BandRange within) {
    BaselineBands result;
    result.band_start.reserve(buckets.bands.size() + 1);
    for (std::size_t b = 0; b < buckets.bands.size(); ++b) {
        result.band_start.push_back(result.entries.size());
        if (b < within.first || b > within.last)
            continue;
        for (std::size_t i : buckets.bands[b])
            if (spans[i].y == spans[i].y)
                result.entries.push_back(BaselineSpan{spans[i].y, i});
        // The spans come in reading order, mostly top line first: then
        // turning them round orders them. No NaN is left, so the plain
        // comparison orders them fully (ties in any order).
        const auto band = result.entries.begin() + std::ptrdiff_t(result.band_start.back());
        if (std::is_sorted(band, result.entries.end(),
                           [](const BaselineSpan& a, const BaselineSpan& b) { return a.y > b.y; }))
            std::reverse(band, result.entries.end());
        else
            std::sort(band, result.entries.end(), [](const BaselineSpan& a, const BaselineSpan& b) { return a.y < b.y; });
    }
    result.band_start.push_back(result.entries.size());
    return result;
}

std::span<const BaselineSpan> spans_with_baseline_within(const BaselineBands& bands, std::size_t band, double y0,
                                                         double y1) {
    if (y0 != y0 || y1 != y1)
        return {};
    auto first = bands.entries.begin() + std::ptrdiff_t(bands.band_start[band]);
    auto last = bands.entries.begin() + std::ptrdiff_t(bands.band_start[band + 1]);
    first = std::partition_point(first, last, [&](const BaselineSpan& e) { return e.y < y0; });
    auto end = std::partition_point(first, last, [&](const BaselineSpan& e) { return e.y <= y1; });
    return {first, end};
}

}  // namespace zarn::pdf
