#include "platform/PDFDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/BudgetedDevice.h"
#include "platform/FontAdvances.h"
#include "platform/GlyphNameText.h"
#include "platform/InlineImages.h"
#include "platform/PDFSyntax.h"
#include "platform/MuPDF.h"

namespace ce {

int normalizedRotation(long long rotate) {
    long long r = rotate % 360;
    if (r < 0) r += 360;
    r = 90 * ((r + 45) / 90);
    return r >= 360 ? 0 : static_cast<int>(r);
}

PDFDocument::PDFDocument(std::shared_ptr<mupdf::ThreadContext> context, pdf_document* doc, std::filesystem::path path,
                         Options options)
    : context_(std::move(context)), doc_(doc), path_(std::move(path)), options_(options) {}

namespace {

bool isPDFWhitespace(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The offset at which the "num gen obj" header whose keyword starts at `at` begins, or
// -1 when the keyword is not preceded by two whole numbers.
std::ptrdiff_t objectHeaderStart(const unsigned char* data, std::ptrdiff_t at) {
    std::ptrdiff_t i = at;
    for (int number = 0; number < 2; ++number) {
        const std::ptrdiff_t end = i;
        while (i > 0 && isPDFWhitespace(data[i - 1])) --i;
        if (i == end) return -1;
        const std::ptrdiff_t digitsEnd = i;
        while (i > 0 && isDigit(data[i - 1])) --i;
        if (i == digitsEnd) return -1;
    }
    return i;
}

// Whether MuPDF parses the object whose header starts at `data`. Never raises: every
// MuPDF error is caught here.
[[gnu::noinline]] bool parsesAsObject(fz_context* ctx, pdf_document* scratch, unsigned char* data, size_t length) {
    fz_stream* object = nullptr;
    pdf_obj* parsed = nullptr;
    int broken = 0;
    fz_var(object);
    fz_var(parsed);
    fz_var(broken);
    fz_try(ctx) {
        object = fz_open_memory(ctx, data, length);
        int num = 0, gen = 0, tryRepair = 0;
        int64_t streamOffset = 0;
        parsed = pdf_parse_ind_obj(ctx, scratch, object, &num, &gen, &streamOffset, &tryRepair);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, parsed);
        fz_drop_stream(ctx, object);
    }
    fz_catch(ctx) { broken = 1; }
    return broken == 0;
}

// Blanks the "num gen obj" header of every object in `data` that MuPDF cannot parse.
void blankUnparsableObjects(fz_context* ctx, pdf_document* scratch, unsigned char* data, std::ptrdiff_t length) {
    for (std::ptrdiff_t at = 1; at + 3 <= length; ++at) {
        if (data[at] != 'o' || data[at + 1] != 'b' || data[at + 2] != 'j') continue;
        if (at + 3 < length && !isPDFWhitespace(data[at + 3]) && data[at + 3] != '<' && data[at + 3] != '[' &&
            data[at + 3] != '/' && data[at + 3] != '(')
            continue;
        const std::ptrdiff_t start = objectHeaderStart(data, at);
        if (start < 0) continue;
        if (!parsesAsObject(ctx, scratch, data + start, static_cast<size_t>(length - start)))
            std::memset(data + start, ' ', static_cast<size_t>(at + 3 - start));
    }
}

// Blanks the last "startxref" of `data`, so that MuPDF finds no cross-reference table
// and rebuilds one from the objects of the file.
void blankLastStartxref(unsigned char* data, std::size_t length) {
    const std::string_view keyword = "startxref";
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    const std::size_t at = text.rfind(keyword);
    if (at != std::string_view::npos) std::memset(data + at, ' ', keyword.size());
}

// Opens a copy of the file in memory in which the header of every object that MuPDF
// cannot parse is blanked out (and, with `rebuildXref`, its cross-reference table is
// not read but rebuilt from its objects). MuPDF's repair gives up on the whole file at the first
// such object it meets before the catalog (a flipped byte in an info dictionary is
// enough, when the cross-reference table is damaged too); without its header the
// object is simply missing, and references to it read as null. C-style, for
// mupdf::guarded.
pdf_document* openWithUnparsableObjectsBlanked(fz_context* ctx, const char* file, bool rebuildXref) {
    fz_buffer* buffer = nullptr;
    pdf_document* scratch = nullptr;
    fz_stream* stream = nullptr;
    pdf_document* doc = nullptr;
    fz_var(buffer);
    fz_var(scratch);
    fz_var(stream);
    fz_var(doc);
    fz_try(ctx) {
        buffer = fz_read_file(ctx, file);
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(ctx, buffer, &data);
        scratch = pdf_create_document(ctx);
        blankUnparsableObjects(ctx, scratch, data, static_cast<std::ptrdiff_t>(length));
        if (rebuildXref) blankLastStartxref(data, length);
        stream = fz_open_buffer(ctx, buffer);
        doc = pdf_open_document_with_stream(ctx, stream);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stream);
        pdf_drop_document(ctx, scratch);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return doc;
}

}  // namespace

namespace {

// Whether the file has a PDF header in its first kilobyte and an end-of-file marker in
// its last: a damaged file, not one cut short, whose missing part no repair brings back.
bool isWholePDF(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    char head[1024] = {};
    char tail[1024] = {};
    const std::size_t headRead = std::fread(head, 1, sizeof head, f);
    std::size_t tailRead = 0;
    if (std::fseek(f, -static_cast<long>(sizeof tail), SEEK_END) != 0) std::fseek(f, 0, SEEK_SET);
    tailRead = std::fread(tail, 1, sizeof tail, f);
    std::fclose(f);
    return std::string_view(head, headRead).find("%PDF-") != std::string_view::npos &&
           std::string_view(tail, tailRead).find("%%EOF") != std::string_view::npos;
}

}  // namespace

std::shared_ptr<PDFDocument> PDFDocument::open(const std::filesystem::path& path) { return open(path, Options{}); }

std::shared_ptr<PDFDocument> PDFDocument::open(const std::filesystem::path& path, Options options) {
    auto context = mupdf::threadContext();
    fz_context* ctx = context->ctx;
    const std::string name = path.string();
    const char* file = name.c_str();
    context->clearMessage();
    pdf_document* doc = nullptr;
    std::optional<PDFError> failure;
    try {
        doc = mupdf::guarded(ctx, [file](fz_context* c) { return pdf_open_document(c, file); });
    } catch (const PDFError& error) {
        failure = error;
    }
    const bool repaired = doc && pdf_was_repaired(ctx, doc);
    // A cross-reference table that MuPDF reads without complaint may still lead nowhere:
    // offsets of 0 mark every object free, so the catalog reads as missing.
    bool catalogLost = false;
    if (doc && !repaired) {
        try {
            catalogLost = !mupdf::guarded(ctx, [doc](fz_context* c) {
                return pdf_is_dict(c, pdf_dict_get(c, pdf_trailer(c, doc), PDF_NAME(Root)));
            });
        } catch (const PDFError&) {
            catalogLost = true;
        }
    }
    const std::string problem = catalogLost ? std::string("the cross-reference table leads to no catalog")
                                            : std::string(context->firstMessage);
    // MuPDF's repair stops at the first object it cannot parse, failing the file or
    // losing every object after it: a damaged file is read again with such objects
    // left out, which loses nothing that could be read.
    // The second reading stands only where it gives a page; otherwise the first reading
    // stands, or its failure.
    if ((failure || repaired || catalogLost) && isWholePDF(file)) {
        pdf_document* forgiving = nullptr;
        try {
            forgiving = mupdf::guarded(ctx, [file, catalogLost](fz_context* c) {
                return openWithUnparsableObjectsBlanked(c, file, catalogLost);
            });
        } catch (const PDFError&) {
            forgiving = nullptr;
        }
        if (forgiving) {
            auto candidate = std::shared_ptr<PDFDocument>(new PDFDocument(context, forgiving, path, options));
            bool givesAPage = false;
            try {
                givesAPage = !candidate->isLocked() && candidate->pageCount() > 0 && candidate->page(0) != nullptr;
            } catch (const PDFError&) {
                givesAPage = false;
            }
            if (givesAPage) {
                if (doc) pdf_drop_document(ctx, doc);
                candidate->damage_ = problem.empty() ? "damaged" : problem;
                return candidate;
            }
        }
    }
    if (!doc) throw failure ? *failure : PDFError("cannot open " + name);
    auto document = std::shared_ptr<PDFDocument>(new PDFDocument(std::move(context), doc, path, options));
    if (repaired) document->damage_ = problem.empty() ? "damaged" : problem;
    return document;
}

PDFDocument::~PDFDocument() {
    for (void* font : fonts_) pdf_drop_font(context_->ctx, static_cast<pdf_font_desc*>(font));
    if (pageTreeLoaded_) pdf_drop_page_tree(context_->ctx, doc_);
    pdf_drop_document(context_->ctx, doc_);
}

fz_context* PDFDocument::context() const { return context_->ctx; }

fz_document* PDFDocument::handle() const { return &doc_->super; }

void PDFDocument::checkThread() const {
    if (std::this_thread::get_id() != context_->owner)
        throw PDFError("PDF document used on a thread other than the one that opened it: " + path_.string());
}

bool PDFDocument::isLocked() const {
    checkThread();
    pdf_document* doc = doc_;
    return mupdf::guarded(context(), [doc](fz_context* ctx) { return pdf_needs_password(ctx, doc); }) != 0;
}

namespace {

// A page-tree node loaded by object number; the reference is dropped with it.
struct LoadedObject {
    fz_context* ctx;
    pdf_obj* obj;
    ~LoadedObject() { pdf_drop_obj(ctx, obj); }
};

// What an object of the page tree is.
enum class TreeEntry { node, page, none };

// The array nesting an object read again keeps, and the most of the file read for it.
constexpr int arrayNesting = 32;
constexpr std::size_t maxObjectBytes = 16 << 20;

// Appends to *body the text of object `number` as the file holds it, from its "obj" to
// its "endobj" (at most maxObjectBytes); nothing for an object that is not stored there
// on its own. C-style, for mupdf::guarded.
void readObjectText(fz_context* ctx, pdf_document* doc, int number, std::string* body) {
    pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, number);
    if (!entry || entry->type != 'n' || !doc->file) return;
    fz_seek(ctx, doc->file, entry->ofs, SEEK_SET);
    unsigned char chunk[4096];
    for (std::size_t n; body->size() < maxObjectBytes && (n = fz_read(ctx, doc->file, chunk, sizeof chunk)) > 0;) {
        body->append(reinterpret_cast<const char*>(chunk), n);
        if (body->find("endobj", body->size() > n + 6 ? body->size() - n - 6 : 0) != std::string::npos) break;
    }
}

// Puts object `number`, parsed from `text`, in place of the file's, in memory. C-style,
// for mupdf::guarded.
void replaceObject(fz_context* ctx, pdf_document* doc, int number, const std::string* text) {
    fz_stream* stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(text->data()), text->size());
    pdf_lexbuf lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    pdf_obj* object = nullptr;
    fz_var(object);
    fz_try(ctx) {
        object = pdf_parse_stm_obj(ctx, doc, stream, &lexbuf);
        pdf_update_object(ctx, doc, number, object);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, object);
        pdf_lexbuf_fin(ctx, &lexbuf);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Reads object `number`, which MuPDF cannot load, again with its arrays nested deeper
// than arrayNesting opened into the array around them, in memory; whether it did. MuPDF
// gives up on an object whose arrays nest some 250 deep ("exception stack overflow"),
// and a page whose /Contents nested so lost all its text. Its content streams are kept
// in order, and flattenNestedContents makes one array of them.
bool readWithShallowArrays(fz_context* ctx, pdf_document* doc, int number) {
    std::string text;
    std::string* body = &text;
    mupdf::guarded(ctx, [doc, number, body](fz_context* c) { readObjectText(c, doc, number, body); });
    const std::size_t start = text.find("obj");
    const std::size_t end = text.find("endobj");
    if (start == std::string::npos || end == std::string::npos || end < start) return false;
    const std::optional<std::string> shallow =
        PDFSyntax::withArraysNoDeeperThan(std::string_view(text).substr(start + 3, end - start - 3), arrayNesting);
    if (!shallow) return false;
    const std::string* replacement = &*shallow;
    mupdf::guarded(ctx, [doc, number, replacement](fz_context* c) { replaceObject(c, doc, number, replacement); });
    return true;
}

// The pages the tree below Root/Pages really holds, as object numbers in document
// order: its leaves, and a 0 for every Kids entry that cannot be followed or loaded (a
// damaged page stands for one page, which fails on its own when it is loaded). Entries
// that hold no page at all (null, a number, a stream, a dictionary of another type)
// are not pages. The tree's /Count values are only claims (a damaged or hostile file may claim
// a billion pages in a few hundred bytes, or none at all) and are not read. Nodes are
// visited once each (a tree that refers back to itself is not followed round, and a
// node met again stands for one failing page), while a page listed more than once is a
// page each time, as viewers show it; the walk goes
// without recursion, so a deep tree cannot exhaust the stack; the list is bounded by
// the entries the file holds, and the walk takes time in proportion to them. Objects
// are held by number, never by borrowed pointer, because loading an object may repair
// and rebuild the cross-reference table. A root that cannot be read or has no Kids
// gives an empty list.
std::vector<int> pagesInTree(fz_context* ctx, pdf_document* doc) {
    int root = 0;
    try {
        root = mupdf::guarded(
            ctx, [doc](fz_context* c) { return pdf_to_num(c, pdf_dict_getp(c, pdf_trailer(c, doc), "Root/Pages")); });
    } catch (const PDFError&) {
        return {};
    }
    if (root <= 0) return {};
    std::vector<int> pending{root};
    std::unordered_set<int> visited{root};
    std::vector<int> leaves;
    while (!pending.empty()) {
        const int number = pending.back();
        pending.pop_back();
        if (number < 0) {
            leaves.push_back(0);
            continue;
        }
        pdf_obj* loaded = nullptr;
        const auto load = [&] {
            return mupdf::guarded(ctx, [doc, number](fz_context* c) { return pdf_load_object(c, doc, number); });
        };
        try {
            try {
                loaded = load();
            } catch (const PDFError&) {
                if (!readWithShallowArrays(ctx, doc, number)) throw;
                loaded = load();
            }
        } catch (const PDFError&) {
            if (number != root) leaves.push_back(0);
            continue;
        }
        const LoadedObject node{ctx, loaded};
        pdf_obj* obj = node.obj;
        const TreeEntry entry = mupdf::guarded(ctx, [doc, obj, number](fz_context* c) {
            if (!pdf_is_dict(c, obj) || pdf_obj_num_is_stream(c, doc, number)) return TreeEntry::none;
            if (pdf_is_array(c, pdf_dict_get(c, obj, PDF_NAME(Kids)))) return TreeEntry::node;
            pdf_obj* type = pdf_dict_get(c, obj, PDF_NAME(Type));
            return !type || pdf_name_eq(c, type, PDF_NAME(Page)) ? TreeEntry::page : TreeEntry::none;
        });
        if (entry != TreeEntry::node) {
            if (number != root && entry == TreeEntry::page) leaves.push_back(number);
            continue;
        }
        if (number != root && !visited.insert(number).second) {
            leaves.push_back(0);
            continue;
        }
        const int kids = mupdf::guarded(ctx, [obj](fz_context* c) { return pdf_array_len(c, pdf_dict_get(c, obj, PDF_NAME(Kids))); });
        // Kids are pushed in reverse so that they are visited in document order.
        for (int k = kids - 1; k >= 0; --k) {
            // The object number of an indirect entry, -1 for a direct dictionary, 0 for
            // anything else.
            const int kid = mupdf::guarded(ctx, [obj, k](fz_context* c) {
                pdf_obj* ref = pdf_array_get(c, pdf_dict_get(c, obj, PDF_NAME(Kids)), k);
                if (pdf_is_indirect(c, ref)) return pdf_to_num(c, ref) > 0 ? pdf_to_num(c, ref) : -1;
                return pdf_is_dict(c, ref) ? -1 : 0;
            });
            if (kid == 0) continue;
            // An entry that cannot be followed (a direct dictionary, or a node met
            // before: the tree refers back to itself) still stands for one page, which
            // fails when it is loaded; a page listed again is a page again. Leaves come
            // out in document order because the stack takes them in reverse.
            pending.push_back(kid > 0 && !visited.contains(kid) ? kid : -1);  // -1: a marker, taken off in its turn
        }
    }
    return leaves;
}

// The page objects of a file whose page tree is lost (its catalog or its root node
// damaged beyond repair): every object of the file whose /Type is /Page, in object
// number order, which is the order most writers give their pages. Objects that cannot
// be loaded are passed over.
std::vector<int> pagesAmongObjects(fz_context* ctx, pdf_document* doc) {
    int count = 0;
    try {
        count = mupdf::guarded(ctx, [doc](fz_context* c) { return pdf_xref_len(c, doc); });
    } catch (const PDFError&) {
        return {};
    }
    std::vector<int> pages;
    for (int number = 1; number < count; ++number) {
        pdf_obj* loaded = nullptr;
        try {
            loaded = mupdf::guarded(ctx, [doc, number](fz_context* c) { return pdf_load_object(c, doc, number); });
        } catch (const PDFError&) {
            continue;
        }
        const LoadedObject object{ctx, loaded};
        pdf_obj* obj = object.obj;
        const bool page = mupdf::guarded(ctx, [obj](fz_context* c) {
            return pdf_is_dict(c, obj) && pdf_name_eq(c, pdf_dict_get(c, obj, PDF_NAME(Type)), PDF_NAME(Page));
        });
        if (page) pages.push_back(number);
    }
    return pages;
}

// Replaces the document's page tree, in memory only, by one node whose kids are
// `pages` (each an object number), so that MuPDF's lookup by page number finds each
// page at its index. The pages keep their own /Parent, so what they inherit from the old tree
// still applies. A catalog that cannot be read is replaced too. C-style, for mupdf::guarded.
void installFlatPageTree(fz_context* ctx, pdf_document* doc, const int* pages, int count) {
    pdf_obj* node = nullptr;
    pdf_obj* nodeRef = nullptr;
    pdf_obj* catalog = nullptr;
    pdf_obj* catalogRef = nullptr;
    fz_var(node);
    fz_var(nodeRef);
    fz_var(catalog);
    fz_var(catalogRef);
    fz_try(ctx) {
        node = pdf_new_dict(ctx, doc, 3);
        pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
        pdf_obj* kids = pdf_dict_put_array(ctx, node, PDF_NAME(Kids), count);
        for (int i = 0; i < count; ++i)
            pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, doc, pages[i], 0));
        pdf_dict_put_int(ctx, node, PDF_NAME(Count), count);
        nodeRef = pdf_add_object(ctx, doc, node);
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_obj* root = nullptr;
        fz_var(root);
        fz_try(ctx) {
            root = pdf_dict_get(ctx, trailer, PDF_NAME(Root));
            if (!pdf_is_dict(ctx, root)) root = nullptr;
        }
        fz_catch(ctx) { root = nullptr; }
        if (root) {
            pdf_dict_put(ctx, root, PDF_NAME(Pages), nodeRef);
        } else {
            catalog = pdf_new_dict(ctx, doc, 2);
            pdf_dict_put(ctx, catalog, PDF_NAME(Type), PDF_NAME(Catalog));
            pdf_dict_put(ctx, catalog, PDF_NAME(Pages), nodeRef);
            catalogRef = pdf_add_object(ctx, doc, catalog);
            pdf_dict_put(ctx, trailer, PDF_NAME(Root), catalogRef);
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, catalogRef);
        pdf_drop_obj(ctx, catalog);
        pdf_drop_obj(ctx, nodeRef);
        pdf_drop_obj(ctx, node);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Parent links MuPDF follows to find what a page inherits (it fails past 100), and
// the most this reader follows for it.
constexpr int followedParents = 64;
constexpr int walkedParents = 100'000;

// Gives page `number` its own resources, boxes and rotation, in memory, and takes its
// /Parent away, when its chain of parents is deeper than MuPDF follows or goes round:
// MuPDF then fails the page ("too much recursion in tree", "cycle in tree"), or reads
// it without the resources its text needs. Each value is the nearest one up the chain,
// as inheritance gives it. C-style, for mupdf::guarded.
void settleDeepInheritance(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* page = pdf_load_object(ctx, doc, number);
    fz_try(ctx) {
        pdf_obj* node = pdf_dict_get(ctx, page, PDF_NAME(Parent));
        for (int depth = 0; node && depth < followedParents; ++depth) node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
        if (node) {
            pdf_obj* keys[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};
            for (pdf_obj* key : keys) {
                if (pdf_dict_get(ctx, page, key)) continue;
                pdf_obj* ancestor = pdf_dict_get(ctx, page, PDF_NAME(Parent));
                for (int step = 0; ancestor && step < walkedParents; ++step) {
                    if (pdf_obj* value = pdf_dict_get(ctx, ancestor, key)) {
                        pdf_dict_put(ctx, page, key, value);
                        break;
                    }
                    ancestor = pdf_dict_get(ctx, ancestor, PDF_NAME(Parent));
                }
            }
            pdf_dict_del(ctx, page, PDF_NAME(Parent));
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, page); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The deepest nesting of content arrays read (beyond the most MuPDF parses, some 250:
// deeper arrays are opened when the page is read again, readWithShallowArrays), and the
// most content streams a page is given.
constexpr int contentNesting = 256;
constexpr int contentStreams = 100'000;

// Gives page `number` one flat array of its content streams, in memory, when its
// /Contents is an array holding arrays: MuPDF reads only the streams of the top array,
// so text behind [[4 0 R]] was lost. Streams are kept in reading order; arrays nested
// deeper than contentNesting are passed over. C-style, for mupdf::guarded.
void flattenNestedContents(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* page = pdf_load_object(ctx, doc, number);
    pdf_obj* flat = nullptr;
    fz_var(flat);
    fz_try(ctx) {
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        bool nested = false;
        for (int i = 0, n = pdf_array_len(ctx, contents); i < n && !nested; ++i)
            nested = pdf_is_array(ctx, pdf_array_get(ctx, contents, i));
        if (nested) {
            flat = pdf_new_array(ctx, doc, 4);
            pdf_obj* arrays[contentNesting];
            int next[contentNesting];
            int depth = 0;
            arrays[0] = contents;
            next[0] = 0;
            while (depth >= 0 && pdf_array_len(ctx, flat) < contentStreams) {
                if (next[depth] >= pdf_array_len(ctx, arrays[depth])) {
                    --depth;
                    continue;
                }
                pdf_obj* item = pdf_array_get(ctx, arrays[depth], next[depth]++);
                if (pdf_is_array(ctx, item)) {
                    if (depth + 1 < contentNesting) {
                        ++depth;
                        arrays[depth] = item;
                        next[depth] = 0;
                    }
                } else if (pdf_is_indirect(ctx, item)) {
                    pdf_array_push(ctx, flat, item);
                }
            }
            pdf_dict_put(ctx, page, PDF_NAME(Contents), flat);
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, flat);
        pdf_drop_obj(ctx, page);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// What a resource of a page or form is, for the check of its images and fonts.
enum class ResourceKind { image, font, container, other, end };

// Entry `index` of the XObject, Pattern and Font resources of object `owner` (taken in
// that order; the page's own resources may be inherited), its object number in
// *number (0 for a direct one): an image, a font other than Type3, a container (a form,
// a tiling pattern, a Type3 font: they have resources of their own), something else, or
// the end.
// C-style, for mupdf::guarded.
ResourceKind resourceEntry(fz_context* ctx, pdf_document* doc, int owner, bool isPage, int index, int* number) {
    ResourceKind kind = ResourceKind::end;
    pdf_obj* object = pdf_load_object(ctx, doc, owner);
    fz_var(kind);
    fz_var(index);
    fz_try(ctx) {
        pdf_obj* resources = isPage ? pdf_dict_get_inheritable(ctx, object, PDF_NAME(Resources))
                                    : pdf_dict_get(ctx, object, PDF_NAME(Resources));
        pdf_obj* groups[] = {PDF_NAME(XObject), PDF_NAME(Pattern), PDF_NAME(Font)};
        for (pdf_obj* group : groups) {
            pdf_obj* entries = pdf_dict_get(ctx, resources, group);
            const int count = pdf_dict_len(ctx, entries);
            if (index >= count) {
                index -= count;
                continue;
            }
            pdf_obj* entry = pdf_dict_get_val(ctx, entries, index);
            *number = pdf_is_indirect(ctx, entry) ? pdf_to_num(ctx, entry) : 0;
            pdf_obj* subtype = pdf_dict_get(ctx, entry, PDF_NAME(Subtype));
            if (group == PDF_NAME(XObject) && pdf_name_eq(ctx, subtype, PDF_NAME(Image)))
                kind = ResourceKind::image;
            else if (group == PDF_NAME(XObject) || group == PDF_NAME(Pattern) || pdf_name_eq(ctx, subtype, PDF_NAME(Type3)))
                kind = ResourceKind::container;
            else if (group == PDF_NAME(Font))
                kind = ResourceKind::font;
            else
                kind = ResourceKind::other;
            break;
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, object); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return kind;
}

// Whether MuPDF can load image `number` (its dimensions, depth and colour space read,
// JPEG 2000 data decoded); decoding other data waits for the drawing. C-style, for
// mupdf::guarded.
void loadImage(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* object = pdf_new_indirect(ctx, doc, number, 0);
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx) { image = pdf_load_image(ctx, doc, object); }
    fz_always(ctx) {
        fz_drop_image(ctx, image);
        pdf_drop_obj(ctx, object);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Takes image `number` out of the drawing, in memory: MuPDF passes over an XObject of
// a subtype it does not know.
void leaveOutImage(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* object = pdf_load_object(ctx, doc, number);
    fz_try(ctx) { pdf_dict_put_drop(ctx, object, PDF_NAME(Subtype), pdf_new_name(ctx, "Unreadable")); }
    fz_always(ctx) { pdf_drop_obj(ctx, object); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Whether font `number` is lost: the file has no dictionary for it, or the embedded
// program it names (FontFile, FontFile2 or FontFile3 in its descriptor, or in its
// descendant's for a composite font) is no readable stream: the part of the file that
// held it is cut off or damaged. C-style, for mupdf::guarded.
bool fontLost(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* reference = pdf_new_indirect(ctx, doc, number, 0);
    fz_buffer* program = nullptr;
    bool lost = false;
    fz_var(program);
    fz_var(lost);
    fz_try(ctx) {
        pdf_obj* font = pdf_resolve_indirect(ctx, reference);
        lost = !pdf_is_dict(ctx, font);
        pdf_obj* described = font;
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)))
            described = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
        pdf_obj* descriptor = pdf_dict_get(ctx, described, PDF_NAME(FontDescriptor));
        for (pdf_obj* key : {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)}) {
            pdf_obj* file = pdf_dict_get(ctx, descriptor, key);
            if (!file) continue;
            if (!pdf_is_stream(ctx, file)) {
                lost = true;
                break;
            }
            fz_try(ctx) { program = pdf_load_stream(ctx, file); }
            fz_catch(ctx) { lost = true; }
            break;
        }
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, program);
        pdf_drop_obj(ctx, reference);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return lost;
}

}  // namespace

bool PDFDocument::settleResources(int page) const {
    fz_context* ctx = context();
    pdf_document* doc = doc_;
    std::vector<int> owners{page};
    std::unordered_set<int> seen{page};
    bool usesLostFonts = false;
    while (!owners.empty()) {
        const int owner = owners.back();
        owners.pop_back();
        const bool isPage = owner == page;
        for (int index = 0;; ++index) {
            int number = 0;
            ResourceKind kind = ResourceKind::end;
            try {
                kind = mupdf::guarded(ctx, [doc, owner, isPage, index, &number](fz_context* c) {
                    return resourceEntry(c, doc, owner, isPage, index, &number);
                });
            } catch (const PDFError&) {
                break;
            }
            if (kind == ResourceKind::end) break;
            if (number <= 0 || !seen.insert(number).second) continue;
            if (kind == ResourceKind::container) owners.push_back(number);
            if (kind == ResourceKind::font && checkedFonts_.insert(number).second) {
                try {
                    if (mupdf::guarded(ctx, [doc, number](fz_context* c) { return fontLost(c, doc, number); }))
                        lostFontPrograms_.insert(number);
                } catch (const PDFError&) {
                    // A font whose dictionary cannot be read fails the drawing that meets it.
                }
                try {
                    fonts_.push_back(mupdf::guarded(ctx, [doc, number](fz_context* c) {
                        pdf_font_desc* font = mupdf::loadFontWithSettledAdvances(c, doc, number);
                        mupdf::readGlyphNamesOfSeveralCharacters(c, doc, number, font);
                        return font;
                    }));
                } catch (const PDFError&) {
                    // A font that cannot be loaded fails the drawing that meets it as before.
                }
            }
            usesLostFonts = usesLostFonts || (kind == ResourceKind::font && lostFontPrograms_.contains(number));
            if (kind != ResourceKind::image || !checkedImages_.insert(number).second) continue;
            try {
                mupdf::guarded(ctx, [doc, number](fz_context* c) { loadImage(c, doc, number); });
            } catch (const PDFError&) {
                try {
                    mupdf::guarded(ctx, [doc, number](fz_context* c) { leaveOutImage(c, doc, number); });
                } catch (const PDFError&) {
                    // Left as it is, the image fails the drawing that meets it.
                }
            }
        }
    }
    return usesLostFonts;
}

namespace {

// Takes the inline images out of content stream `stream`, in memory; whether it held
// any. C-style, for mupdf::guarded.
bool leaveOutInlineImagesOf(fz_context* ctx, pdf_document* doc, pdf_obj* stream) {
    fz_buffer* data = pdf_load_stream(ctx, stream);
    fz_buffer* kept = nullptr;
    bool found = false;
    fz_var(kept);
    fz_var(found);
    fz_try(ctx) {
        unsigned char* bytes = nullptr;
        const size_t length = fz_buffer_storage(ctx, data, &bytes);
        const std::optional<std::string> without =
            InlineImages::withoutInlineImages(std::string_view(reinterpret_cast<const char*>(bytes), length));
        if (without) {
            kept = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(without->data()),
                                                  without->size());
            pdf_update_stream(ctx, doc, stream, kept, 0);
            found = true;
        }
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, kept);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return found;
}

}  // namespace

bool PDFDocument::leaveOutInlineImages(int index) const {
    const int number = index >= 0 && index < static_cast<int>(pageObjects_.size())
                           ? pageObjects_[static_cast<std::size_t>(index)]
                           : 0;
    if (number <= 0 || !inlineImagesLeftOut_.insert(number).second) return false;
    pdf_document* doc = doc_;
    try {
        return mupdf::guarded(context(), [doc, number](fz_context* ctx) {
            pdf_obj* page = pdf_load_object(ctx, doc, number);
            bool found = false;
            fz_var(found);
            fz_try(ctx) {
                pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
                if (pdf_is_stream(ctx, contents)) found = leaveOutInlineImagesOf(ctx, doc, contents);
                for (int i = 0, n = pdf_array_len(ctx, contents); i < n; ++i) {
                    pdf_obj* stream = pdf_array_get(ctx, contents, i);
                    if (pdf_is_stream(ctx, stream) && leaveOutInlineImagesOf(ctx, doc, stream)) found = true;
                }
            }
            fz_always(ctx) { pdf_drop_obj(ctx, page); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            return found;
        });
    } catch (const PDFError&) {
        return false;
    }
}

int PDFDocument::pageCount() const {
    checkThread();
    if (isLocked()) throw PDFError("the document needs a password: " + path_.string());
    if (!pageCount_) {
        fz_context* ctx = context();
        pdf_document* doc = doc_;
        std::vector<int> pages = pagesInTree(ctx, doc);
        const bool treeLost = pages.empty();
        if (treeLost) pages = pagesAmongObjects(ctx, doc);
        // MuPDF finds page n by the tree's /Count values and takes any entry for a page
        // (a null too), so the pages that can be followed are given a tree of their own,
        // in memory, and the entries that stand for a page but cannot be followed fail
        // when they are loaded.
        const int count = static_cast<int>(pages.size());
        pageObjects_ = pages;
        std::vector<int> followable;
        for (const int number : pages)
            if (number > 0) followable.push_back(number);
        const int installed = static_cast<int>(followable.size());
        if (installed > 0) {
            const int* numbers = followable.data();
            try {
                mupdf::guarded(ctx, [doc, numbers, installed](fz_context* c) { installFlatPageTree(c, doc, numbers, installed); });
                int next = 0;
                for (const int number : pages) treeIndex_.push_back(number > 0 ? next++ : -1);
            } catch (const PDFError&) {
                // Without a new tree, lookups follow the old one and pages it cannot give fail one by one.
            }
        }
        // MuPDF's map from page number to page object makes each lookup take constant
        // time instead of a walk along the tree. A tree it cannot map (one holding
        // damaged entries) is walked.
        try {
            mupdf::guarded(ctx, [doc](fz_context* c) { pdf_load_page_tree(c, doc); });
            pageTreeLoaded_ = true;
        } catch (const PDFError&) {
            pageTreeLoaded_ = false;
        }
        pageCount_ = count;
    }
    return *pageCount_;
}

std::shared_ptr<PDFPage> PDFDocument::page(int index) const {
    try {
        return loadPage(index);
    } catch (const PDFError&) {
        return nullptr;
    }
}

std::shared_ptr<PDFPage> PDFDocument::loadPage(int index) const {
    checkThread();
    const std::string name = "page " + std::to_string(index + 1);
    if (index < 0 || index >= pageCount()) throw PDFError(name + " is not in the document");
    const int inTree = treeIndex_.empty() ? index : treeIndex_[static_cast<std::size_t>(index)];
    if (inTree < 0) throw PDFError(name + " cannot be loaded: its entry in the page tree cannot be read");
    pdf_document* doc = doc_;
    bool usesLostFonts = false;
    if (const int number = pageObjects_[static_cast<std::size_t>(index)]; number > 0) {
        try {
            mupdf::guarded(context(), [doc, number](fz_context* ctx) {
                settleDeepInheritance(ctx, doc, number);
                flattenNestedContents(ctx, doc, number);
            });
        } catch (const PDFError&) {
            // A page that cannot be settled is loaded as it is and fails on its own if it must.
        }
        usesLostFonts = settleResources(number);
    }
    pdf_page* loaded = nullptr;
    try {
        loaded = mupdf::guarded(context(), [doc, inTree](fz_context* ctx) { return pdf_load_page(ctx, doc, inTree); });
    } catch (const PDFError& e) {
        throw PDFError(name + " cannot be loaded: " + e.what());
    }
    if (!loaded) throw PDFError(name + " cannot be loaded");
    return std::make_shared<PDFPage>(shared_from_this(), loaded, index, usesLostFonts);
}

namespace {

struct PageGeometry {
    fz_rect box;
    int rotate;
};

// User units (points per unit) a page may scale its space by; outside them (0, 1e-6,
// a name) the unit is taken out of the page, in memory, and the page is read at 1.
// MuPDF scales the page by any positive unit, and by 0 too, which draws nothing and
// leaves every glyph without size.
constexpr double minUserUnit = 0.1;
constexpr double maxUserUnit = 100;

void ignoreAbsurdUserUnit(fz_context* ctx, pdf_obj* page) {
    pdf_obj* unit = pdf_dict_get(ctx, page, PDF_NAME(UserUnit));
    if (!unit) return;
    const double value = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 0;
    if (!(value >= minUserUnit && value <= maxUserUnit)) pdf_dict_del(ctx, page, PDF_NAME(UserUnit));
}

}  // namespace

PDFPage::PDFPage(std::shared_ptr<const PDFDocument> document, pdf_page* page, int index, bool usesLostFonts)
    : document_(std::move(document)), page_(page), index_(index), usesLostFonts_(usesLostFonts) {
    PageGeometry geometry{};
    try {
        geometry = mupdf::guarded(context(), [page](fz_context* ctx) {
            ignoreAbsurdUserUnit(ctx, page->obj);
            PageGeometry g{};
            fz_matrix ctm;
            pdf_page_transform(ctx, page, &g.box, &ctm);
            g.rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate)));
            return g;
        });
    } catch (...) {
        fz_drop_page(context(), &page_->super);
        throw;
    }
    cropBox_ = {geometry.box.x0, geometry.box.y0, geometry.box.x1, geometry.box.y1};
    rotation_ = normalizedRotation(geometry.rotate);
}

PDFPage::~PDFPage() { fz_drop_page(context(), &page_->super); }

fz_page* PDFPage::handle() const { return &page_->super; }

namespace {

// Draws the page into pixmap `pixmap` (already white) within the drawing budget of a
// page, setting cookie->abort when it runs out; C-style so that it may run under fz_try.
void drawInto(fz_context* ctx, fz_page* page, fz_pixmap* pixmap, float scale, long long budget, fz_cookie* cookie) {
    fz_device* device = nullptr;
    fz_device* budgeted = nullptr;
    fz_var(device);
    fz_var(budgeted);
    fz_try(ctx) {
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        budgeted = mupdf::newBudgetedDevice(ctx, device, budget, cookie);
        fz_run_page(ctx, page, budgeted, fz_scale(scale, scale), cookie);
        fz_close_device(ctx, budgeted);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, budgeted);
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

void throwIfOverBudget(const PDFPage& page, bool spent) {
    if (spent)
        throw PDFTooComplexError("page " + std::to_string(page.index() + 1) + " draws more than " +
                                     std::to_string(page.document().options().drawingBudget) +
                                     " shapes, texts and pictures",
                                 page.document().options().drawingBudget);
}

RGBImage PDFPage::render(double scale, int pixelWidth, int pixelHeight) const {
    document_->checkThread();
    const int width = std::max(1, pixelWidth);
    const int height = std::max(1, pixelHeight);
    fz_page* page = handle();
    fz_pixmap* pixmap = mupdf::guarded(context(), [width, height](fz_context* ctx) {
        fz_pixmap* pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pix, 255);
        return pix;
    });
    RGBImage image;
    fz_cookie cookie{};
    try {
        fz_cookie* run = &cookie;
        const long long budget = document_->options().drawingBudget;
        const auto draw = [&](bool clear) {
            mupdf::guarded(context(), [page, pixmap, scale, budget, run, clear](fz_context* ctx) {
                if (clear) fz_clear_pixmap_with_value(ctx, pixmap, 255);
                drawInto(ctx, page, pixmap, static_cast<float>(scale), budget, run);
            });
        };
        try {
            try {
                draw(false);
            } catch (const PDFError&) {
                // An inline image MuPDF cannot load fails the whole drawing: draw the page without them.
                if (cookie.abort || !document_->leaveOutInlineImages(index_)) throw;
                cookie = fz_cookie{};
                draw(true);
            }
        } catch (const PDFError&) {
            throwIfOverBudget(*this, cookie.abort != 0);
            throw;
        }
        throwIfOverBudget(*this, cookie.abort != 0);
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        const unsigned char* samples = fz_pixmap_samples(context(), pixmap);
        const std::ptrdiff_t stride = fz_pixmap_stride(context(), pixmap);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes, samples + y * stride, rowBytes);
    } catch (...) {
        fz_drop_pixmap(context(), pixmap);
        throw;
    }
    fz_drop_pixmap(context(), pixmap);
    return image;
}

}  // namespace ce
