#include "core/src/open_options.h"

namespace zarn::core {

std::string_view format_display_name(Format format) {
    switch (format) {
    case Format::Pdf: return "PDF";
    case Format::Docx: return "DOCX";
    case Format::Xlsx: return "XLSX";
    case Format::Pptx: return "PPTX";
    case Format::Doc: return "DOC";
    case Format::Xls: return "XLS";
    case Format::Ppt: return "PPT";
    case Format::Odt: return "ODT";
    case Format::Ods: return "ODS";
    case Format::Odp: return "ODP";
    case Format::Rtf: return "RTF";
    case Format::Markdown: return "Markdown";
    case Format::None: return "";
    }
    return "";
}

OpenOptions default_open_options() { return OpenOptions{}; }

}  // namespace zarn::core
