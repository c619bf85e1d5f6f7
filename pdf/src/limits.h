// Fixed limits on what untrusted input can make the pdf component
// allocate or repeat, in one place. Messages name the value, so a limit is
// easy to find from its text.
#pragma once

#include "core/src/limits.h"

#include <cstddef>
#include <cstdint>

namespace zarn::pdf::limits {

// Filters a chain runs at most; a longer list is cut with a warning.
inline constexpr std::size_t max_filter_chain_depth = 16;

// Warnings one filter step reports individually; the rest are counted.
inline constexpr std::uint64_t max_filter_step_warnings = 1000;

// Objects one object stream may declare (/N).
inline constexpr std::int64_t max_object_stream_objects = 100'000;

// Decoded object streams the resolver keeps with their headers read (32
// MiB), the least recently used leaving first, so that objects of many
// streams read in turn decode each stream once.
inline constexpr std::uint64_t max_object_stream_bytes = 33'554'432;

// Resolutions that may be nested inside one another (an object stream's
// container inside its object, a /Length inside its stream, ...).
inline constexpr std::uint32_t max_resolve_depth = 64;

// The largest decoded stream the resolver's cache keeps.
inline constexpr std::uint64_t max_decoded_cache_entry = 1'048'576;

// Ancestors an inherited attribute is looked for in.
inline constexpr std::uint32_t max_inherited_ancestors = 10;

// Elements below this depth are dropped with their subtrees; one at the
// deepest kept level keeps no kids.
inline constexpr std::uint32_t max_structure_depth = 100;

// Everything one tree may cost: elements and kids built, references
// followed and array items looked at. Shared subtrees are expanded once per
// parent, so without it a small file could ask for billions of nodes.
inline constexpr std::uint64_t max_structure_tree_nodes = 1'000'000;

// The deepest node walked (the root is at depth 0), and the most pages kept.
inline constexpr std::uint32_t max_page_tree_depth = 64;
inline constexpr std::size_t max_document_pages = 100'000;

// Nodes that finding a few pages by their /Count may read before it gives
// way to walking the whole tree: enough for a few pages of a balanced tree
// of millions, and few enough that a flat tree or a long selection wastes
// little before the walk.
inline constexpr std::size_t max_page_descent_nodes = 256;

// Text the index copies in all: an /Alt holds for every MCID below its
// element, so a long one over a large subtree would be copied once per MCID.
inline constexpr std::uint64_t max_alt_text_index_bytes = 67'108'864;

// /Widths arrays spanning more codes than this are refused.
inline constexpr std::uint32_t max_simple_width_codes = 1'000'000;

// Glyph procedures kept per font; later outlining and glyph runs stay bounded.
inline constexpr std::size_t max_char_procs = 1'000;

// CID widths (/W): distinct CIDs kept, CIDs in one range entry, widths set
// in all.
inline constexpr std::size_t max_cid_widths = 1'000'000;
inline constexpr std::uint64_t max_cid_range_size = 65'536;
inline constexpr std::uint64_t max_cid_width_assignments = 4'000'000;

// Sections followed through /Prev at most; real files have a handful.
inline constexpr std::uint32_t max_xref_chain_depth = 64;

// Arrays and dictionaries nest at most this deep.
inline constexpr std::uint32_t max_object_depth = core::limits::max_nesting_depth;

// Members of one array or entries of one dictionary.
inline constexpr std::uint64_t max_collection_members = 1'000'000;

// Literal strings nest at most this deep before the lexer cuts them.
inline constexpr std::uint32_t max_string_nesting = 256;

// Object headers one scan collects at most.
inline constexpr std::uint64_t max_repair_objects = 500'000;

// /Size above this is refused: no real file holds ten million objects.
inline constexpr std::int64_t max_xref_stream_size = 10'000'000;

// The repair scan never reads a larger file whole (256 MiB).
inline constexpr std::uint64_t max_repair_file_size = 268'435'456;

// Decrypting an object's strings stops descending at this depth.
inline constexpr std::uint32_t max_decryption_depth = 256;

// Vertical-writing columns one page forms; a span that would open another
// is dropped.
inline constexpr std::size_t max_vertical_columns = 10'000;

// Lines one build_text_lines call opens; further spans join the nearest line.
inline constexpr std::size_t max_text_lines = 10'000;

// Rows either column-gap search forms, and columns of the whitespace grid.
inline constexpr std::size_t max_column_gap_rows = 10'000;
inline constexpr std::size_t max_whitespace_grid_columns = 10'000;

// Lines one full-width pass forms; spans that would open a further line stay.
inline constexpr std::size_t max_full_width_lines = 10'000;

// Columns and rows of a CCITT image; larger parameters are clamped.
inline constexpr std::int64_t max_ccitt_side = 65'536;

// Predictor parameters beyond these are refused ("predictor params out of
// range").
inline constexpr std::int64_t max_predictor_columns = 100'000;
inline constexpr std::int64_t max_predictor_colors = 256;
inline constexpr std::int64_t max_predictor_bits_per_component = 16;

// Rows the XY-cut groups spans into.
inline constexpr std::size_t max_xy_cut_rows = 10'000;

// Limits of the operand stack and of collection operands.
inline constexpr std::size_t max_operands = 1024;
inline constexpr std::size_t max_array_operand_items = 1024;
inline constexpr std::size_t max_dictionary_operand_entries = 100;

// Saved graphics states of one run.
inline constexpr std::size_t max_saved_states = 256;

// Paths of one run: operations of one path, path items of the run, clips of
// one graphics state, points of one clip (over its subpaths) and of one filled
// path item. Curves flatten to at most 256 points, so the point caps keep one
// clip or one filled polygon from growing to millions of points.
inline constexpr std::size_t max_subpath_ops = 100'000;
inline constexpr std::size_t max_path_items = 100'000;
inline constexpr std::size_t max_clip_paths = 64;
inline constexpr std::size_t max_clip_points = 100'000;
inline constexpr std::size_t max_polygon_points = 100'000;

// What one page run keeps at most, counted over its content and every form,
// pattern and glyph procedure run inside it, so that forms drawing forms
// cannot multiply a page's output: spans, glyphs measured for shown strings,
// points of the clips made, points of filled polygons among the path items,
// and paint-path elements (each path, its segments and dash entries).
inline constexpr std::size_t max_spans_per_run = 1'000'000;
inline constexpr std::uint64_t max_page_glyphs = 2'000'000;
inline constexpr std::uint64_t max_page_clip_points = 1'000'000;
inline constexpr std::uint64_t max_page_polygon_points = 2'000'000;
inline constexpr std::uint64_t max_page_paint_elements = 2'000'000;

// What all the content runs of one document may spend together, pages and
// annotation appearances with every form and glyph procedure inside them
// (see document/content_budget.h): a floor, so that a short file holding
// much in few bytes is read whole, plus an allowance per byte of the file,
// up to a cap. Real files stay far below: their content runs well under one
// operator, and makes well under one byte of text, per byte of the file,
// even where a form is drawn on every page, so 200 operators and 64 bytes
// of text per byte leave room for content that compresses far better than
// usual. A file of a few KB whose forms draw forms 32 times over on every
// page would otherwise run billions of operators and make a thousand times
// its size in text.
inline constexpr std::uint64_t document_operators_floor = 4'000'000;
inline constexpr std::uint64_t document_operators_per_file_byte = 200;
inline constexpr std::uint64_t max_document_operators = 4'000'000'000;
inline constexpr std::uint64_t document_glyphs_floor = 2'000'000;
inline constexpr std::uint64_t document_glyphs_per_file_byte = 100;
inline constexpr std::uint64_t max_document_glyphs = 2'000'000'000;
inline constexpr std::uint64_t document_form_runs_floor = 200'000;
inline constexpr std::uint64_t document_form_runs_per_file_byte = 20;
inline constexpr std::uint64_t max_document_form_runs = 200'000'000;
// Text bytes of the spans made: at most 64 bytes per byte of the file past
// the first MiB, so a file of a few KB makes at most some MB of text.
inline constexpr std::uint64_t document_text_bytes_floor = 1'048'576;
inline constexpr std::uint64_t document_text_bytes_per_file_byte = 64;
inline constexpr std::uint64_t max_document_text_bytes = 4'294'967'296;

// Decoded content streams (page contents and forms) too large for the
// resolver's decoded-stream cache are kept per document up to this many
// bytes (256 MiB), the least recently used leaving first, so that content
// shared by many pages is decoded once.
inline constexpr std::uint64_t max_decoded_content_bytes = 268'435'456;

// Inline images: entries of the dictionary between BI and ID, items of one
// array in it, and bytes of the data read past up to EI (4 MiB).
inline constexpr std::size_t max_inline_image_entries = 100;
inline constexpr std::size_t max_inline_image_array_items = 256;
inline constexpr std::uint64_t max_inline_image_bytes = 4'194'304;

// Images one run places (its forms and inline images included), and the
// bytes of their data and soft masks together (250 MiB).
inline constexpr std::size_t max_images_per_run = 10'000;
inline constexpr std::uint64_t max_image_bytes_per_run = 262'144'000;

// What the annotation records of one page hold at most of appearance data
// and markup geometry together (64 MiB; a quad-point or ink number counts 8
// bytes), so that annotations sharing one dictionary or one large stream
// cannot multiply a page's memory.
inline constexpr std::uint64_t max_annotation_bytes_per_page = 67'108'864;

// Bytes one 8-bit indexed image may expand to (512 MiB).
inline constexpr std::uint64_t max_indexed_expansion_bytes = 536'870'912;

// Marked-content sequences recorded per run; deeper ones are only counted.
inline constexpr std::size_t max_marked_content_depth = 256;

// Form XObjects nested inside one another; the deepest cannot draw XObjects.
inline constexpr std::uint32_t max_form_depth = 10;

// Operator keywords one run may execute, its Form XObjects and glyph
// procedures included (a form's content costs a little more, by its size):
// forms that each draw the next several times would otherwise multiply into
// more work than any page holds.
inline constexpr std::uint64_t max_content_operators = 50'000'000;

// Glyph procedures of Type 3 fonts probed for their text: how deep probes
// nest (deeper ones are refused) and how many one run makes.
inline constexpr std::uint32_t max_type3_depth = 3;
inline constexpr std::uint32_t max_type3_runs = 256;

// Places where a Form XObject drew nothing, remembered per form; a form met
// in more is simply run.
inline constexpr std::size_t max_guarded_empty_places = 8;

// Shadings: numbers read from one array of a shading or of its colour
// function (Coords, Domain, C0, C1, Bounds, Encode; the elements after these
// are not looked at), and the parts of one stitching function. Legitimate
// functions stay far below both.
inline constexpr std::size_t max_function_array_numbers = 1024;
inline constexpr std::size_t max_stitching_functions = 256;

// Functions: the inputs one may take (a sampled function blends 2^inputs
// table entries per evaluation) and the outputs it may give (a DeviceN
// space has at most 32 colourants); how deeply stitching functions may nest
// and how many functions one function may hold in all, so that a tree of
// 256 parts at every level stays small; the values all sampled tables of
// one function may hold (8 MB of doubles, a 1024 x 1024 table of gray).
inline constexpr std::size_t max_function_inputs = 8;
inline constexpr std::size_t max_function_outputs = 32;
inline constexpr std::uint32_t max_function_nesting = 8;
inline constexpr std::size_t max_function_parts = 1024;
inline constexpr std::uint64_t max_sampled_function_values = 1'048'576;

// PostScript calculator functions: the operations one program compiles to
// (all of one function's programs together), how deeply its procedures may
// nest, and the depth of its operand stack (100, which programs are
// written to stay within). Programs run forward only, so the operations
// also bound the work of each run.
inline constexpr std::size_t max_calculator_operations = 65'536;
inline constexpr std::uint32_t max_calculator_nesting = 64;
inline constexpr std::size_t max_calculator_stack = 100;

// Mesh and patch shadings: the triangles one shading becomes (about 19 MB
// of them), and the patches read from one stream before they are cut up.
// A mesh finer than this has triangles far below a pixel at any size a
// page shows it.
inline constexpr std::size_t max_shading_triangles = 262'144;
inline constexpr std::size_t max_shading_patches = 16'384;

// Tiling patterns: the decoded content of one tile (4 MiB), and the tile
// content that one page run copies into its pattern records in all (64 MiB),
// since every fill with a pattern carries its own copy.
inline constexpr std::uint64_t max_pattern_content_bytes = 4'194'304;
inline constexpr std::uint64_t max_page_pattern_bytes = 67'108'864;

// Tiling pattern cells run inside one another (a cell filling with another
// pattern); a cell deeper than this, or one that fills with a pattern whose
// cell is already running, is not run and the fill stays flat.
inline constexpr std::uint32_t max_pattern_cell_depth = 4;

// Soft-mask groups: a group that sets a soft mask of its own runs that
// group inside it, at most this deep; a group already running is not run
// again inside itself, and the mask is then left off. A page runs at most
// this many groups (each kept once per group object and CTM); past them
// further masks are left off.
inline constexpr std::uint32_t max_soft_mask_depth = 3;
inline constexpr std::size_t max_soft_mask_groups = 256;

// Pattern names a run remembers as missing, so as to report each once; past
// this many, further missing names are not reported.
inline constexpr std::size_t max_missing_pattern_names = 1024;

// Annotations: elements of a page's /Annots examined (link annotations
// counted apart from the rest), references and named destinations followed
// for one link target, and the bytes of a URI kept.
inline constexpr std::size_t max_page_annotations = 500;
inline constexpr std::uint32_t max_link_target_depth = 10;
inline constexpr std::size_t max_uri_bytes = 65'536;

// Name trees: the deepest node read (the root is at depth 0) and the
// key/value pairs one lookup examines.
inline constexpr std::uint32_t max_name_tree_depth = 32;
inline constexpr std::uint64_t max_name_tree_entries = 50'000;

// The outline: levels of nesting read, and references one walk visits (the
// /Outlines dictionary among them, so one fewer item).
inline constexpr std::uint32_t max_outline_depth = 64;
inline constexpr std::size_t max_outline_references = 10'000;

// Entries of the document information dictionary kept as further metadata
// properties, and the bytes of the text of one value.
inline constexpr std::size_t max_info_properties = 1000;
inline constexpr std::size_t max_info_value_bytes = 65'536;

}  // namespace zarn::pdf::limits
