/*
 * Turns the entries of a stream dictionary into an ordered list of filter steps, where a missing
 * or mistyped entry leaves a default instead of failing. decode_stream_filters runs the whole
 * path: filter_steps gathers names and parameters, decode_filter_chain does the decoding, and the
 * result is translated into the document's types on the way back. Warnings travel separately,
 * through an adapter on the stack that forwards them to the sink during the run, while a failure
 * comes back as the returned error. The code keeps no state between calls.
 */
#include "pdf/src/object/stream_filters.h"

#include "core/src/values.h"
#include "pdf/src/object/filters/filter_chain.h"
#include "pdf/src/object/filters/filter_warnings.h"

#include <utility>

namespace zarn::pdf {

namespace {

// The fallback covers an absent key and a value of any other type. A PdfReal of 5.0 counts as
// another type, so it gives the fallback and not 5.
std::int64_t integer_or(const PdfDictionary& dict, std::string_view key, std::int64_t fallback) {
    const PdfObject* value = dict.find(key);
    const auto* integer = value ? std::get_if<PdfInteger>(&value->value) : nullptr;
    return integer ? integer->value : fallback;
}

PdfWarningKind to_pdf_warning_kind(FilterWarningKind kind) {
    switch (kind) {
        case FilterWarningKind::InvalidState:
            return PdfWarningKind::InvalidState;
        case FilterWarningKind::UnsupportedFilter:
            return PdfWarningKind::UnsupportedFilter;
        case FilterWarningKind::DecodeError:
            return PdfWarningKind::DecodeError;
        case FilterWarningKind::ResourceLimit:
            return PdfWarningKind::ResourceLimit;
    }
    // Reached only when `kind` holds a value outside the four cases. With no default label, a
    // compiler can still warn when an enumerator is added and not mapped here.
    return PdfWarningKind::DecodeError;
}

// Hands the chain's warnings to the document's sink, located at the stream.
class SinkFilterWarnings final : public FilterWarnings {
public:
    SinkFilterWarnings(PdfDiagnosticsSink* sink, std::uint64_t location) : m_sink(sink), m_location(location) {}

    void warning(FilterWarningKind kind, std::string message) override {
        // Without a sink the message is dropped and decoding goes on unaffected.
        if (m_sink)
            m_sink->warning(pdf_warning_at(m_location, to_pdf_warning_kind(kind), std::move(message)));
    }

private:
    PdfDiagnosticsSink* m_sink;  // owned by the caller of decode_stream_filters
    std::uint64_t m_location;
};

}  // namespace

FilterParams read_decode_parms(const PdfDictionary& dict) {
    FilterParams params;
    // Passing the field's own value as the fallback leaves the defaults defined in FilterParams
    // alone.
    params.predictor = integer_or(dict, "Predictor", params.predictor);
    params.colors = integer_or(dict, "Colors", params.colors);
    params.bits_per_component = integer_or(dict, "BitsPerComponent", params.bits_per_component);
    params.columns = integer_or(dict, "Columns", params.columns);
    // An explicit /Columns equal to the default looks the same as an absent one in `columns`, so
    // this flag tells them apart. Its type test must match the one in integer_or.
    const PdfObject* columns = dict.find("Columns");
    params.columns_given = columns && std::holds_alternative<PdfInteger>(columns->value);
    params.early_change = integer_or(dict, "EarlyChange", params.early_change);
    params.ccitt_k = integer_or(dict, "K", params.ccitt_k);
    params.rows = integer_or(dict, "Rows", params.rows);
    const PdfObject* black = dict.find("BlackIs1");
    if (const auto* flag = black ? std::get_if<PdfBoolean>(&black->value) : nullptr)
        params.black_is_1 = flag->value;
    return params;
}

std::vector<std::string> filter_names(const PdfDictionary& dict) {
    std::vector<std::string> names;
    const PdfObject* filter = dict.find("Filter");
    if (!filter)
        return names;
    if (const auto* name = std::get_if<PdfName>(&filter->value)) {
        names.push_back(name->bytes);
    } else if (const auto* array = std::get_if<PdfArray>(&filter->value)) {
        for (const PdfObject& item : array->items) {
            // Skipped elements leave no gap: [/A 5 /B] gives A and B, with B at index 1.
            if (const auto* element = std::get_if<PdfName>(&item.value))
                names.push_back(element->bytes);
        }
    }
    return names;
}

std::vector<FilterStep> filter_steps(const PdfDictionary& dict,
                                     const std::optional<std::vector<std::uint8_t>>& jbig2_globals) {
    std::vector<FilterStep> steps;
    for (std::string& name : filter_names(dict))
        steps.push_back(FilterStep{std::move(name), FilterParams{}});
    // Besides saving work, this return guarantees the front() call below a first step.
    if (steps.empty())
        return steps;

    const PdfObject* parms = dict.find("DecodeParms");
    if (const auto* single = parms ? std::get_if<PdfDictionary>(&parms->value) : nullptr) {
        steps.front().params = read_decode_parms(*single);
    } else if (const auto* array = parms ? std::get_if<PdfArray>(&parms->value) : nullptr) {
        // Elements pair with names by position among the names, so a
        // skipped non-name /Filter element shifts nothing here.
        for (std::size_t i = 0; i < steps.size() && i < array->items.size(); ++i) {
            // The shorter list ends the loop: with three names and one element, the second and
            // third steps keep their defaults, and surplus elements are ignored.
            const PdfObject& item = array->items[i];
            if (const auto* element = std::get_if<PdfDictionary>(&item.value))
                steps[i].params = read_decode_parms(*element);
            else if (const auto* stream = std::get_if<PdfStream>(&item.value))
                steps[i].params = read_decode_parms(stream->dict);
        }
    }
    // Has to follow the /DecodeParms handling, which replaces each step's whole FilterParams and
    // would wipe globals set earlier. The same holds for the image size below.
    if (jbig2_globals) {
        for (FilterStep& step : steps)
            step.params.jbig2_globals = *jbig2_globals;
    }
    // An image's size, for CCITT data whose parameters leave it out.
    const std::int64_t width = integer_or(dict, "Width", 0);
    const std::int64_t height = integer_or(dict, "Height", 0);
    // A size of 0 means the entry was missing or not an integer. Every step receives the size,
    // whichever filter it names.
    for (FilterStep& step : steps) {
        step.params.image_width = width;
        step.params.image_height = height;
    }
    return steps;
}

PdfError to_pdf_error(FilterError error) {
    // The handlers take their alternative by non-const reference so that its message can be moved
    // out of the by-value `error`. Exactly one handler runs, so the shared context is moved only
    // once.
    return std::visit(core::Overloaded{
                          [&](FilterDataError& data) -> PdfError {
                              return StructureError{std::nullopt, std::move(data.message), std::move(error.context)};
                          },
                          [&](FilterSizeLimit& size) -> PdfError {
                              return ResourceLimitError{ResourceLimitKind{DecompressedSize{size.limit}},
                                                        std::move(error.context)};
                          },
                          [&](FilterRatioLimit& ratio) -> PdfError {
                              return ResourceLimitError{
                                  ResourceLimitKind{DecompressionRatio{ratio.ratio, ratio.limit}},
                                  std::move(error.context)};
                          },
                      },
                      error.value);
}

core::Result<std::vector<std::uint8_t>, PdfError> decode_stream_filters(
    std::span<const std::uint8_t> raw, const PdfDictionary& dict, const StreamLimits& limits,
    const std::shared_ptr<PdfDiagnosticsSink>& sink, std::uint64_t location,
    std::optional<std::vector<std::uint8_t>> jbig2_globals, BilevelDecoders* bilevel, StreamUse use) {
    std::vector<FilterStep> steps = filter_steps(dict, jbig2_globals);
    // Borrows the raw pointer without sharing ownership. The caller's shared_ptr keeps the sink
    // alive during the call, and the adapter ends with it.
    SinkFilterWarnings warnings(sink.get(), location);
    auto decoded = decode_filter_chain(raw, steps, limits, warnings, bilevel, use);
    if (!decoded.ok())
        return to_pdf_error(std::move(decoded).error());
    // Moving the result first lets the decoded bytes be moved out, not copied.
    return std::move(decoded).value();
}

}  // namespace zarn::pdf
