// The faces that draw CJK text whose font the document does not embed.
// They are installed fonts, not program data: a sans and a serif family,
// each in a Japanese, simplified Chinese, traditional Chinese and Korean
// face (the faces of a family share their outlines and differ in which
// regional form a character maps to). Each face is found and parsed on the
// first request for it, once per process, and shared read-only; a machine
// without them draws such text as before, from the fallback chain's other
// faces.
#pragma once

#include "core/src/result.h"
#include "font/src/cff/cff_font.h"
#include "font/src/types/glyph_outline.h"
#include "render/src/fontconfig.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zarn::render {

enum class CjkStyle : std::uint8_t { Sans, Serif };
enum class CjkScript : std::uint8_t { Japanese, SimplifiedChinese, TraditionalChinese, Korean };

inline constexpr std::size_t cjk_style_count = 2;
inline constexpr std::size_t cjk_script_count = 4;

struct CjkFaceChoice {
    CjkStyle style = CjkStyle::Sans;
    CjkScript script = CjkScript::Japanese;
    bool operator==(const CjkFaceChoice&) const = default;
};

// The installed family asked for: "Noto Sans CJK JP", "Noto Serif CJK KR"...
std::string cjk_family_name(CjkFaceChoice choice);

// A loaded face: its file, the compact font program of its 'CFF ' table
// (shared with the other faces of the file that use the same table) and
// its own character map.
struct CjkFace {
    FontFileMatch file;
    std::shared_ptr<const font::CffFont> cff;
    std::vector<std::uint8_t> cmap;
};

// A parsed program kept under its file and the offset of its table, for
// the faces that share it.
struct SharedCffProgram {
    std::string path;
    std::size_t table_offset = 0;
    std::shared_ptr<const font::CffFont> cff;
};

// The face `file.index` of the OpenType file or collection at `file.path`.
// `shared_cff`, when it already holds the program of the same table of the
// same file, is used instead of parsing it again. Fails when the file cannot
// be read or is larger than limits::max_cjk_font_file_bytes, when the face
// is not in it, or when it has no 'CFF ' table (only CFF outlines are
// read) or no 'cmap' table, or its program does not parse.
core::Result<CjkFace> load_cjk_face(const FontFileMatch& file, std::vector<SharedCffProgram>& shared_cff);

// The outline and advance (in the face's units, cff->units_per_em) of a
// character: none when the face's cmap does not map it or the glyph is
// blank.
std::optional<font::GlyphOutline> cjk_face_glyph_outline(const CjkFace& face, char32_t ch);
std::optional<std::uint16_t> cjk_face_glyph_advance(const CjkFace& face, char32_t ch);

// Where a set finds the file of a face; none when it is not installed.
using CjkFaceFinder = std::function<std::optional<FontFileMatch>(CjkFaceChoice)>;

// The faces of one finder, each looked for and loaded on first request
// (exactly once, also when several threads ask at once) and kept.
class CjkFaceSet {
public:
    explicit CjkFaceSet(CjkFaceFinder finder) : m_finder(std::move(finder)) {}

    // The face, or null when the finder finds none or it does not load.
    const CjkFace* face(CjkFaceChoice choice) const;

    // The file the finder gives for the face, without loading it.
    std::optional<FontFileMatch> find(CjkFaceChoice choice) const { return m_finder(choice); }

private:
    static constexpr std::size_t slot_count = cjk_style_count * cjk_script_count;
    CjkFaceFinder m_finder;
    mutable std::array<std::once_flag, slot_count> m_once;
    mutable std::array<std::optional<CjkFace>, slot_count> m_faces;
    mutable std::mutex m_loading;
    mutable std::vector<SharedCffProgram> m_programs;  // under m_loading
};

// The process's faces: those fontconfig finds under cjk_family_name, or,
// when ZARN_CJK_FONT_FILE is set, the one file it names (face 0 of it, for
// every style and script; none when it cannot be read), which lets a
// machine choose its faces and tests run without the installed ones.
std::shared_ptr<const CjkFaceSet> shared_cjk_faces();

// The files of the process's Japanese sans and serif faces, those found (a
// report of what CJK text will be drawn with); nothing is loaded.
std::vector<FontFileMatch> installed_cjk_faces();

}  // namespace zarn::render
