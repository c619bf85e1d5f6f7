#include "pdf/src/document/page_descent.h"

#include "pdf/src/document/shared_maps.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace zarn::pdf {

namespace {

// Counts what reaches it: the descent gives way at the first record.
class CountingSink final : public PdfDiagnosticsSink {
public:
    void warning(PdfWarning) override { ++records; }
    void info(PdfWarning) override { ++records; }
    std::uint64_t records = 0;
};

// The resolver's sink, replaced for the life of the descent; so is the
// security handler's, through which decryption warns.
class SinkSwap {
public:
    SinkSwap(PdfResolver& resolver, const std::shared_ptr<PdfDiagnosticsSink>& sink)
        : m_resolver(resolver), m_kept_sink(std::exchange(resolver.diagnostics, sink)) {
        if (!resolver.security_handler)
            return;
        // The same keys and methods, so objects decrypt as they would.
        auto handler = std::make_shared<SecurityHandler>(*resolver.security_handler);
        handler->diagnostics = sink;
        m_kept_handler = std::exchange(resolver.security_handler, std::move(handler));
    }
    ~SinkSwap() {
        m_resolver.diagnostics = std::move(m_kept_sink);
        if (m_kept_handler)
            m_resolver.security_handler = std::move(m_kept_handler);
    }
    SinkSwap(const SinkSwap&) = delete;
    SinkSwap& operator=(const SinkSwap&) = delete;

private:
    PdfResolver& m_resolver;
    std::shared_ptr<PdfDiagnosticsSink> m_kept_sink;
    std::shared_ptr<const SecurityHandler> m_kept_handler;
};

// A node as the descent reads it: a page, or a /Pages node with its kids
// and /Count.
struct Node {
    bool page = false;
    std::uint64_t count = 1;
    std::vector<ObjRef> kids;
};

struct Kid {
    ObjRef ref;
    std::uint64_t count = 0;
    bool page = false;
};

// The direct, non-negative /Count of a node, within the page limit.
std::optional<std::uint64_t> node_count(const PdfDictionary& dict) {
    const PdfObject* count = dict.find("Count");
    const auto* integer = count ? std::get_if<PdfInteger>(&count->value) : nullptr;
    if (!integer || integer->value < 0 || std::uint64_t(integer->value) > limits::max_document_pages)
        return std::nullopt;
    return std::uint64_t(integer->value);
}

// Only the node kinds that the full walk takes without a word; anything
// else is left to it.
std::optional<Node> classify(const PdfDictionary& dict) {
    const PdfObject* type = dict.find("Type");
    const auto* name = type ? std::get_if<PdfName>(&type->value) : nullptr;
    if (!name)
        return std::nullopt;
    if (name->bytes == "Page")
        return Node{true, 1, {}};
    if (name->bytes != "Pages")
        return std::nullopt;
    const PdfObject* kids = dict.find("Kids");
    const auto* array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    std::optional<std::uint64_t> count = node_count(dict);
    if (!array || !count)
        return std::nullopt;
    Node node{false, *count, {}};
    node.kids.reserve(std::min<std::size_t>(array->items.size(), limits::max_page_descent_nodes));
    for (const PdfObject& kid : array->items) {
        const auto* ref = std::get_if<ObjRef>(&kid.value);
        if (!ref || node.kids.size() >= limits::max_page_descent_nodes)
            return std::nullopt;
        node.kids.push_back(*ref);
    }
    return node;
}

class Descent {
public:
    Descent(PdfResolver& resolver, const CountingSink& sink) : m_resolver(resolver), m_sink(sink) {}

    // Reads node `ref` at `depth`; nothing when the descent must give way.
    const Node* read(ObjRef ref, std::uint32_t depth) {
        if (depth > limits::max_page_tree_depth || m_read >= limits::max_page_descent_nodes)
            return nullptr;
        ++m_read;
        if (m_nodes.contains(ref))
            return nullptr;
        auto dict = resolve_dict(m_resolver, ref);
        if (!dict.ok() || m_sink.records > 0)
            return nullptr;
        std::optional<Node> node = classify(dict.value());
        if (!node)
            return nullptr;
        return &m_nodes.emplace(ref, std::move(*node)).first->second;
    }

    // The kids of /Pages node `ref` (read already, at `depth`) with their
    // counts, which must add up to its own.
    const std::vector<Kid>* kids_of(ObjRef ref, std::uint32_t depth) {
        if (auto known = m_kids.find(ref); known != m_kids.end())
            return &known->second;
        auto node = m_nodes.find(ref);
        if (node == m_nodes.end() || node->second.page)
            return nullptr;
        // Nodes of an unordered map stay where they are as others are added.
        const Node& parent = node->second;
        std::vector<Kid> kids;
        kids.reserve(parent.kids.size());
        std::uint64_t total = 0;
        for (ObjRef kid_ref : parent.kids) {
            const Node* kid = read(kid_ref, depth + 1);
            if (!kid)
                return nullptr;
            kids.push_back(Kid{kid_ref, kid->count, kid->page});
            total += kid->count;
        }
        if (total != parent.count)
            return nullptr;
        return &m_kids.emplace(ref, std::move(kids)).first->second;
    }

private:
    PdfResolver& m_resolver;
    const CountingSink& m_sink;
    std::unordered_map<ObjRef, Node, ObjRefHash> m_nodes;  // every node read
    std::unordered_map<ObjRef, std::vector<Kid>, ObjRefHash> m_kids;  // nodes whose kids were read
    std::uint64_t m_read = 0;
};

std::optional<DescendedPages> descend(Descent& descent, ObjRef root, std::span<const std::uint64_t> wanted) {
    const Node* top = descent.read(root, 0);
    if (!top || top->page)
        return std::nullopt;
    // With no page to go down to, nothing below the root would be checked;
    // the walk is cheap next to a conversion that has nothing to convert.
    if (wanted.empty() || wanted.front() >= top->count)
        return std::nullopt;
    DescendedPages pages{root, top->count, {}};
    for (std::uint64_t index : wanted) {
        if (index >= pages.count)
            break;
        ObjRef node = root;
        std::uint64_t first = 0;  // the index of the node's first page
        for (std::uint32_t depth = 0;; ++depth) {
            const std::vector<Kid>* kids = descent.kids_of(node, depth);
            if (!kids)
                return std::nullopt;
            // The counts add up to the node's, so some kid holds the index.
            auto holder = kids->begin();
            while (holder != kids->end() && index - first >= holder->count) {
                first += holder->count;
                ++holder;
            }
            if (holder == kids->end())
                return std::nullopt;
            if (holder->page) {
                pages.found.emplace_back(index, holder->ref);
                break;
            }
            node = holder->ref;
        }
    }
    return pages;
}

}  // namespace

std::optional<DescendedPages> descend_page_tree(PdfResolver& resolver, ObjRef root,
                                                std::span<const std::uint64_t> wanted) {
    if (wanted.size() > limits::max_page_descent_nodes)
        return std::nullopt;
    // A node read adds itself and its object stream to the object cache;
    // what the cache held before must not be pushed out, or the walk after a
    // descent that gave way would not read as it would have without it.
    const ObjectCache& cache = resolver.object_cache;
    if (cache.size() + 2 * limits::max_page_descent_nodes > cache.capacity())
        return std::nullopt;
    const ResolverCacheMark mark = mark_resolver_caches(resolver);
    auto counting = std::make_shared<CountingSink>();
    std::optional<DescendedPages> pages;
    {
        SinkSwap swap(resolver, counting);
        Descent descent(resolver, *counting);
        pages = descend(descent, root, wanted);
    }
    if (counting->records == 0)
        return pages;
    drop_resolver_caches_since(resolver, mark);
    return std::nullopt;
}

std::optional<ObjRef> descended_page(const DescendedPages& pages, std::uint64_t index) {
    auto found = std::lower_bound(pages.found.begin(), pages.found.end(), index,
                                  [](const auto& entry, std::uint64_t wanted) { return entry.first < wanted; });
    if (found == pages.found.end() || found->first != index)
        return std::nullopt;
    return found->second;
}

}  // namespace zarn::pdf
