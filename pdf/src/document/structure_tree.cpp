#include "pdf/src/document/structure_tree.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace zarn::pdf {

namespace {

std::optional<std::uint32_t> mcid_of(const PdfObject& object) {
    const auto* integer = std::get_if<PdfInteger>(&object.value);
    if (!integer || integer->value < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(integer->value);
}

StructElem marked_content_wrapper(std::uint32_t mcid, std::optional<ObjRef> page) {
    StructElem wrapper;
    wrapper.kids.push_back(StructKid{struct_kid::MarkedContent{mcid}});
    wrapper.page = page;
    return wrapper;
}

// What an element dictionary says, each from the first entry of its key,
// with the texts already decoded. Read once per dictionary: a shared element
// is built once per parent, and its dictionary may be long.
struct ElementFields {
    bool has_type = false;  // /S is a name
    std::string struct_type;
    std::optional<ObjRef> page;
    std::optional<std::string> alt;
    const PdfObject* kids = nullptr;  // /K
    std::optional<std::uint32_t> mcid;
};

ElementFields read_element_fields(const PdfDictionary& dict) {
    const PdfObject* type = nullptr;
    const PdfObject* page = nullptr;
    const PdfObject* alt = nullptr;
    const PdfObject* kids = nullptr;
    const PdfObject* mcid = nullptr;
    for (const PdfDictionaryEntry& entry : dict.entries) {
        const std::string& key = entry.key;
        const PdfObject** slot = key == "S"      ? &type
                                 : key == "Pg"   ? &page
                                 : key == "Alt"  ? &alt
                                 : key == "K"    ? &kids
                                 : key == "MCID" ? &mcid
                                                 : nullptr;
        if (slot && !*slot)
            *slot = &entry.value;
    }
    ElementFields fields;
    if (const auto* name = type ? std::get_if<PdfName>(&type->value) : nullptr) {
        fields.has_type = true;
        fields.struct_type = core::to_valid_utf8(name->bytes);
    }
    if (const auto* ref = page ? std::get_if<ObjRef>(&page->value) : nullptr)
        fields.page = *ref;
    if (const auto* text = alt ? std::get_if<PdfString>(&alt->value) : nullptr) {
        std::string decoded = decode_text_string(text->bytes);
        if (!decoded.empty())
            fields.alt = std::move(decoded);
    }
    fields.kids = kids;
    if (mcid)
        fields.mcid = mcid_of(*mcid);
    return fields;
}

// One build of one tree. Every object it resolves and every dictionary it
// reads stays alive (and at the same address) until the build ends, so the
// records it keeps point into them.
class TreeBuilder {
public:
    explicit TreeBuilder(PdfResolver& resolver) : m_resolver(resolver) {}

    // The object `ref` names, resolved at most once per build; null when it
    // does not resolve or when it is already being followed on the current
    // path (a cycle). A non-null answer puts `ref` on the path until the
    // matching leave().
    const PdfObject* enter(ObjRef ref) {
        if (std::find(m_path.begin(), m_path.end(), ref) != m_path.end())
            return nullptr;
        auto [slot, inserted] = m_resolved.try_emplace(cache_key(ref));
        if (inserted) {
            auto resolved = resolve_object(m_resolver, ref);
            if (resolved.ok())
                slot->second = std::move(resolved).value();
        }
        if (!slot->second)
            return nullptr;
        m_path.push_back(ref);
        return &*slot->second;
    }
    void leave() { m_path.pop_back(); }

    // Takes `cost` from the node budget; false, with the one warning, once
    // it is spent, and from then on.
    bool charge(std::uint64_t cost) {
        if (m_spent)
            return false;
        if (cost <= limits::max_structure_tree_nodes - m_visits) {
            m_visits += cost;
            return true;
        }
        m_spent = true;
        m_resolver.diagnostics->warning(PdfWarning{
            std::nullopt, std::nullopt,
            core::format("structure tree exceeds {} nodes, ignoring the rest", limits::max_structure_tree_nodes),
            PdfWarningKind::ResourceLimit, core::WarningLevel::Warning});
        return false;
    }
    bool spent() const { return m_spent; }

    const ElementFields& fields(const PdfDictionary& dict) {
        auto found = m_fields.find(&dict);
        if (found == m_fields.end())
            found = m_fields.emplace(&dict, read_element_fields(dict)).first;
        return found->second;
    }

    std::vector<StructElem> build_roots(const PdfObject& value, std::uint32_t depth);
    std::optional<StructElem> build_elem(const PdfObject& value, std::uint32_t depth);
    void build_kids(const PdfObject& value, std::uint32_t depth, std::vector<StructKid>& kids);
    std::optional<StructKid> kid_from_dict(const PdfObject& value, std::uint32_t depth);

private:
    // A kid that cannot be followed: nothing once the budget is spent, else
    // the ObjectRef kid.
    void unresolvable_kid(ObjRef ref, std::vector<StructKid>& kids) {
        if (charge(1))
            kids.push_back(StructKid{struct_kid::ObjectRef{ref}});
    }

    PdfResolver& m_resolver;
    std::unordered_map<std::uint64_t, std::optional<PdfObject>> m_resolved;  // by cache_key; stable addresses
    std::unordered_map<const PdfDictionary*, ElementFields> m_fields;
    std::vector<ObjRef> m_path;  // references being followed, at most one per depth level
    std::uint64_t m_visits = 0;
    bool m_spent = false;
};

std::vector<StructElem> TreeBuilder::build_roots(const PdfObject& value, std::uint32_t depth) {
    std::vector<StructElem> roots;
    if (depth >= limits::max_structure_depth || !charge(1))
        return roots;
    if (std::holds_alternative<PdfInteger>(value.value)) {
        if (auto mcid = mcid_of(value); mcid && charge(1))
            roots.push_back(marked_content_wrapper(*mcid, std::nullopt));
    } else if (const auto* array = std::get_if<PdfArray>(&value.value)) {
        for (const PdfObject& item : array->items) {
            if (!charge(1))
                break;
            if (const auto* ref = std::get_if<ObjRef>(&item.value)) {
                const PdfObject* resolved = enter(*ref);
                if (!resolved)
                    continue;
                auto element = build_elem(*resolved, depth);
                leave();
                if (element)
                    roots.push_back(std::move(*element));
            } else if (auto element = build_elem(item, depth)) {
                roots.push_back(std::move(*element));
            }
        }
    } else if (std::holds_alternative<PdfDictionary>(value.value)) {
        if (auto element = build_elem(value, depth))
            roots.push_back(std::move(*element));
    } else if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
        if (const PdfObject* resolved = enter(*ref)) {
            roots = build_roots(*resolved, depth + 1);
            leave();
        }
    }
    // Any other value (a stream among them) holds no element.
    return roots;
}

std::optional<StructElem> TreeBuilder::build_elem(const PdfObject& value, std::uint32_t depth) {
    if (depth >= limits::max_structure_depth || spent())
        return std::nullopt;
    const PdfDictionary* dict = dictionary_of(value);
    if (!dict)
        return std::nullopt;
    const ElementFields& fields = this->fields(*dict);
    if (!fields.has_type) {
        // A bare marked-content reference where an element was expected:
        // wrap it so its MCID is not lost. Anything else without /S is
        // dropped.
        if (!fields.mcid || !charge(1))
            return std::nullopt;
        return marked_content_wrapper(*fields.mcid, fields.page);
    }
    const std::size_t text_bytes = fields.struct_type.size() + (fields.alt ? fields.alt->size() : 0);
    if (!charge(1 + text_bytes / structure_text_bytes_per_node))
        return std::nullopt;
    StructElem element;
    element.struct_type = fields.struct_type;
    element.page = fields.page;
    element.alt = fields.alt;
    if (!fields.kids)
        return element;
    if (const auto* ref = std::get_if<ObjRef>(&fields.kids->value)) {
        if (!charge(1))
            return element;
        if (const PdfObject* resolved = enter(*ref)) {
            build_kids(*resolved, depth + 1, element.kids);
            leave();
        }
        return element;
    }
    build_kids(*fields.kids, depth + 1, element.kids);
    return element;
}

void TreeBuilder::build_kids(const PdfObject& value, std::uint32_t depth, std::vector<StructKid>& kids) {
    if (depth >= limits::max_structure_depth || !charge(1))
        return;
    if (std::holds_alternative<PdfInteger>(value.value)) {
        if (auto mcid = mcid_of(value); mcid && charge(1))
            kids.push_back(StructKid{struct_kid::MarkedContent{*mcid}});
    } else if (std::holds_alternative<PdfDictionary>(value.value)) {
        if (auto kid = kid_from_dict(value, depth))
            kids.push_back(std::move(*kid));
    } else if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
        const PdfObject* resolved = enter(*ref);
        if (!resolved)
            return unresolvable_kid(*ref, kids);
        build_kids(*resolved, depth + 1, kids);
        leave();
    } else if (const auto* array = std::get_if<PdfArray>(&value.value)) {
        for (const PdfObject& item : array->items) {
            if (!charge(1))
                return;
            if (const auto* item_ref = std::get_if<ObjRef>(&item.value)) {
                const PdfObject* resolved = enter(*item_ref);
                if (!resolved) {
                    unresolvable_kid(*item_ref, kids);
                    continue;
                }
                auto kid = kid_from_dict(*resolved, depth + 1);
                leave();
                if (kid)
                    kids.push_back(std::move(*kid));
            } else if (std::holds_alternative<PdfDictionary>(item.value)) {
                if (auto kid = kid_from_dict(item, depth))
                    kids.push_back(std::move(*kid));
            } else if (auto mcid = mcid_of(item); mcid && charge(1)) {
                kids.push_back(StructKid{struct_kid::MarkedContent{*mcid}});
            }
        }
    }
    // Any other value, a stream included, holds no kid.
}

std::optional<StructKid> TreeBuilder::kid_from_dict(const PdfObject& value, std::uint32_t depth) {
    const PdfDictionary* dict = dictionary_of(value);
    if (!dict)
        return std::nullopt;
    // A marked-content reference; its /Pg is not kept in this form.
    if (auto mcid = fields(*dict).mcid) {
        if (!charge(1))
            return std::nullopt;
        return StructKid{struct_kid::MarkedContent{*mcid}};
    }
    auto element = build_elem(value, depth);
    if (!element)
        return std::nullopt;
    return StructKid{struct_kid::Element{std::move(*element)}};
}

}  // namespace

std::optional<std::vector<StructElem>> build_structure_tree(PdfResolver& resolver, const PdfDictionary& catalog) {
    const PdfObject* entry = catalog.find("StructTreeRoot");
    if (!entry)
        return std::nullopt;
    TreeBuilder builder(resolver);
    const PdfObject* root = entry;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        root = builder.enter(*ref);
        if (!root)
            return std::nullopt;
    }
    const PdfDictionary* root_dict = dictionary_of(*root);
    if (!root_dict)
        return std::nullopt;
    const PdfObject* kids = root_dict->find("K");
    if (!kids)
        return std::vector<StructElem>{};
    if (const auto* ref = std::get_if<ObjRef>(&kids->value)) {
        kids = builder.enter(*ref);
        if (!kids)
            return std::nullopt;
    }
    return builder.build_roots(*kids, 0);
}

void collect_page_mcids(const StructElem& element, ObjRef page, std::vector<std::uint32_t>& mcids,
                        std::uint32_t depth) {
    if (depth >= limits::max_structure_depth)
        return;
    // The page test applies to elements that carry /Pg themselves: one
    // without it gives its marked content to whichever page is asked for.
    const bool own_page = !element.page || *element.page == page;
    for (const StructKid& kid : element.kids) {
        if (const auto* child = std::get_if<struct_kid::Element>(&kid.value))
            collect_page_mcids(child->element, page, mcids, depth + 1);
        else if (const auto* marked = std::get_if<struct_kid::MarkedContent>(&kid.value); marked && own_page)
            mcids.push_back(marked->mcid);
        // ObjectRef kids name nothing readable.
    }
}

}  // namespace zarn::pdf
