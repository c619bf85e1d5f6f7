/*
 * Turns reader comments into a section of paragraphs and a matching set of records in the
 * document's interactions, leaving comments without text out of both.
 */
#include "core/src/document/comments.h"

#include "core/src/document/builders.h"

#include <utility>

namespace zarn::core {

std::string comment_line(const std::optional<std::string>& author, std::string_view text) {
    std::string line;
    if (author && !author->empty()) {
        line.reserve(author->size() + 2 + text.size());
        line += *author;
        line += ": ";
    }
    line += text;
    return line;
}

Result<void> push_comment_section(Document& document, std::vector<ReaderComment> comments) {
    std::vector<Block> paragraphs;
    std::vector<Comment> records;
    for (ReaderComment& comment : comments) {
        if (comment.text.empty())
            continue;
        ZARN_TRY_ASSIGN(Block paragraph, paragraph_from_text(document, comment_line(comment.author, comment.text)));
        Comment record;
        // Without an anchor the record points at the paragraph just made, so its identifier is
        // read before the paragraph is moved away.
        record.anchor = comment.anchor.value_or(block_id(paragraph));
        record.author = std::move(comment.author);
        record.date = std::move(comment.date);
        record.text = std::move(comment.text);
        records.push_back(std::move(record));
        paragraphs.push_back(std::move(paragraph));
    }
    if (paragraphs.empty())
        return {};
    // The section goes first: if it fails, no records are added that refer to paragraphs missing
    // from the document.
    ZARN_TRY(push_section(document, "comments", std::move(paragraphs)));
    if (!document.interactions)
        document.interactions.emplace();
    for (Comment& record : records)
        document.interactions->comments.push_back(std::move(record));
    return {};
}

}  // namespace zarn::core
