/*
 * Finds, loads and queries the installed faces for CJK text. CjkFaceSet::face asks its finder for
 * a file, and load_cjk_face maps that file, copies the character map and parses the outline
 * program or takes over one already parsed. Lookups then go from character to glyph through the
 * face's own map, and from glyph to outline or advance through the program, which several faces
 * may share.
 */
#include "render/src/cjk_faces.h"

#include "core/src/format.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/sfnt_collection.h"
#include "font/src/ttf/truetype_cmap.h"
#include "render/src/limits.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::render {
namespace {

// A read-only mapping of a whole file, unmapped when it goes: the program
// and the cmap are copied out of it, so the 20 to 30 MB collection is not
// held once its face is loaded.
class MappedFile {
public:
    // A copy would unmap the same memory a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (m_data != nullptr)
            ::munmap(m_data, m_size);
    }

    static core::Result<std::unique_ptr<MappedFile>> open(const std::string& path) {
        // O_CLOEXEC keeps the descriptor from passing to a program this process may start
        // meanwhile.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return core::Error(core::format("cannot open '{}'", path));
        struct stat status = {};
        const bool sized = ::fstat(fd, &status) == 0;
        // An empty file is refused here because mmap does not accept a length of zero.
        if (!sized || status.st_size <= 0 || std::uint64_t(status.st_size) > limits::max_cjk_font_file_bytes) {
            ::close(fd);
            return core::Error(core::format("'{}' is empty, unreadable or larger than {} bytes", path,
                                            limits::max_cjk_font_file_bytes));
        }
        const auto size = std::size_t(status.st_size);
        // The mapping outlives its descriptor, so the descriptor is closed right after, whether or
        // not the mapping succeeded.
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (data == MAP_FAILED)
            return core::Error(core::format("cannot map '{}'", path));
        // The constructor is private, which rules out std::make_unique.
        return std::unique_ptr<MappedFile>(new MappedFile(data, size));
    }

    // The view is valid only as long as this object lives.
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(m_data), m_size}; }

private:
    MappedFile(void* data, std::size_t size) : m_data(data), m_size(size) {}
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

std::size_t slot_of(CjkFaceChoice choice) {
    // Style first, then script: Serif and Korean give 1 * 4 + 3 = 7, the last of the eight slots.
    return std::size_t(choice.style) * cjk_script_count + std::size_t(choice.script);
}

std::optional<std::uint16_t> glyph_of(const CjkFace& face, char32_t ch) {
    const auto glyph = font::truetype_glyph_for_char(face.cmap, ch);
    // Glyph 0 is the missing-glyph shape, so it counts as unmapped. The map and the program are
    // separate tables, and the map may name a glyph the program does not have.
    if (!glyph || *glyph == 0 || *glyph >= face.cff->num_glyphs)
        return std::nullopt;
    return glyph;
}

std::optional<FontFileMatch> process_finder(CjkFaceChoice choice) {
    // An empty variable counts as unset. One that names an unreadable file gives no face at all,
    // without falling back to the installed family.
    if (const char* file = std::getenv("ZARN_CJK_FONT_FILE"); file != nullptr && *file != '\0') {
        if (::access(file, R_OK) != 0)
            return std::nullopt;
        return FontFileMatch{file, 0, cjk_family_name(choice)};
    }
    return installed_font_family(cjk_family_name(choice));
}

}  // namespace

std::string cjk_family_name(CjkFaceChoice choice) {
    // In the order of the CjkScript enumerators, which index this table.
    static constexpr const char* regions[cjk_script_count] = {"JP", "SC", "TC", "KR"};
    return core::format("Noto {} CJK {}", choice.style == CjkStyle::Serif ? "Serif" : "Sans",
                        regions[std::size_t(choice.script)]);
}

core::Result<CjkFace> load_cjk_face(const FontFileMatch& file, std::vector<SharedCffProgram>& shared_cff) {
    ZARN_TRY_ASSIGN(auto mapped, MappedFile::open(file.path));
    const std::span<const std::uint8_t> bytes = mapped->bytes();
    auto directory = font::sfnt_face_directory(bytes, file.index);
    if (!directory.ok())
        return std::move(directory).error().with_context(core::format("reading '{}'", file.path));
    // Table tags are four characters long, so the space in 'CFF ' is part of the name. Both
    // results are views into the mapping.
    const auto program = font::sfnt_face_table(bytes, directory.value(), "CFF ");
    const auto cmap = font::sfnt_face_table(bytes, directory.value(), "cmap");
    if (program.empty() || cmap.empty())
        return core::Error(core::format("face {} of '{}' has no CFF outlines or no character map", file.index,
                                        file.path));
    CjkFace face;
    face.file = file;
    // Copied, since the mapping goes away when this function returns.
    face.cmap.assign(cmap.begin(), cmap.end());
    // Faces of a collection may point at the same table, and the path with this offset identifies
    // it. A second such face reuses the parsed program.
    const auto table_offset = std::size_t(program.data() - bytes.data());
    for (const SharedCffProgram& shared : shared_cff)
        if (shared.path == file.path && shared.table_offset == table_offset)
            face.cff = shared.cff;
    if (!face.cff) {
        auto parsed = font::parse_cff(program);
        if (!parsed.ok())
            return std::move(parsed).error().with_context(core::format("reading face {} of '{}'", file.index,
                                                                       file.path));
        face.cff = std::make_shared<const font::CffFont>(std::move(parsed).value());
        // Recorded only after a successful parse, so a broken program never enters the list.
        shared_cff.push_back({file.path, table_offset, face.cff});
    }
    return face;
}

std::optional<font::GlyphOutline> cjk_face_glyph_outline(const CjkFace& face, char32_t ch) {
    const auto glyph = glyph_of(face, ch);
    return glyph ? font::cff_glyph_outline(*face.cff, *glyph) : std::nullopt;
}

std::optional<std::uint16_t> cjk_face_glyph_advance(const CjkFace& face, char32_t ch) {
    const auto glyph = glyph_of(face, ch);
    return glyph ? font::cff_glyph_advance(*face.cff, *glyph) : std::nullopt;
}

const CjkFace* CjkFaceSet::face(CjkFaceChoice choice) const {
    const std::size_t slot = slot_of(choice);
    if (slot >= slot_count)
        return nullptr;
    // Runs once per slot, and a miss is kept as well: when no file is found or loading fails, the
    // slot stays empty and later calls return null without trying again.
    std::call_once(m_once[slot], [&] {
        const std::optional<FontFileMatch> file = m_finder(choice);
        if (!file)
            return;
        // Different slots can load at the same time, but they share m_programs. Holding the lock
        // through the load also lets a waiting face find the program its predecessor parsed.
        const std::lock_guard lock(m_loading);
        auto loaded = load_cjk_face(*file, m_programs);
        if (loaded.ok())
            m_faces[slot] = std::move(loaded).value();
    });
    // Reading without the lock works because the slot is written only inside call_once, which has
    // finished by now. The pointer stays valid as long as the set.
    return m_faces[slot] ? &*m_faces[slot] : nullptr;
}

std::shared_ptr<const CjkFaceSet> shared_cjk_faces() {
    // Initialisation of a local static is thread-safe, so concurrent first callers get the same
    // set.
    static const std::shared_ptr<const CjkFaceSet> shared = std::make_shared<const CjkFaceSet>(process_finder);
    return shared;
}

std::vector<FontFileMatch> installed_cjk_faces() {
    std::vector<FontFileMatch> found;
    const auto faces = shared_cjk_faces();
    for (CjkStyle style : {CjkStyle::Sans, CjkStyle::Serif})
        if (auto file = faces->find({style, CjkScript::Japanese}))
            found.push_back(std::move(*file));
    return found;
}

}  // namespace zarn::render
