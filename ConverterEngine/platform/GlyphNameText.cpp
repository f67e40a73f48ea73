#include "platform/GlyphNameText.h"

#include <cstring>

namespace ce::mupdf {

namespace {

// The most characters one code may stand for: as many as MuPDF reads for one code.
constexpr int maxCharacters = PDF_MRANGE_CAP;

bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The value of `n` upper-case hex digits, -1 when one is not.
int hexValue(const char* digits, int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (!isUpperHex(digits[i])) return -1;
        value = value * 16 + (digits[i] <= '9' ? digits[i] - '0' : digits[i] - 'A' + 10);
    }
    return value;
}

bool isScalar(int c) { return c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

bool add(int c, int* out, int* count) {
    if (!isScalar(c) || *count >= maxCharacters) return false;
    out[(*count)++] = c;
    return true;
}

// Adds the characters that one part of a glyph name names to out[*count]; false when it
// names none, or more than there is room for.
bool addPart(const char* part, int length, int* out, int* count) {
    char name[64];
    if (length <= 0 || length >= static_cast<int>(sizeof name)) return false;
    std::memcpy(name, part, static_cast<size_t>(length));
    name[length] = '\0';
    if (const int listed = fz_unicode_from_glyph_name_strict(name); listed > 0) return add(listed, out, count);
    if (length > 3 && (length - 3) % 4 == 0 && std::strncmp(name, "uni", 3) == 0) {
        for (int k = 3; k < length; k += 4)
            if (!add(hexValue(name + k, 4), out, count)) return false;
        return true;
    }
    if (length >= 5 && length <= 7 && name[0] == 'u') return add(hexValue(name + 1, length - 1), out, count);
    return false;
}

// The characters glyph name `name` stands for, into `out`; their count, or 0 when a part
// of the name names none.
int charactersOf(const char* name, int* out) {
    const char* period = std::strchr(name, '.');
    const char* end = period ? period : name + std::strlen(name);
    int count = 0;
    for (const char* part = name;;) {
        const char* stop = part;
        while (stop < end && *stop != '_') ++stop;
        if (!addPart(part, static_cast<int>(stop - part), out, &count)) return 0;
        if (stop == end) return count;
        part = stop + 1;
    }
}

}  // namespace

void readGlyphNamesOfSeveralCharacters(fz_context* ctx, pdf_document* doc, int number, pdf_font_desc* font) {
    if (!font || !font->cid_to_ucs || font->cid_to_ucs_len != 256) return;
    pdf_obj* object = nullptr;
    pdf_cmap* map = nullptr;
    fz_var(object);
    fz_var(map);
    fz_try(ctx) {
        object = pdf_load_object(ctx, doc, number);
        // The names of the codes the encoding's differences give, as MuPDF takes them.
        const char* names[256] = {};
        pdf_obj* differences = pdf_dict_getp(ctx, object, "Encoding/Differences");
        const int length = pdf_array_len(ctx, differences);
        int code = 0;
        for (int i = 0; i < length; ++i) {
            pdf_obj* item = pdf_array_get(ctx, differences, i);
            if (pdf_is_int(ctx, item)) code = pdf_to_int(ctx, item);
            if (pdf_is_name(ctx, item) && code >= 0 && code < 256) names[code++] = pdf_to_name(ctx, item);
        }
        for (int c = 0; c < 256; ++c) {
            int characters[maxCharacters];
            int mapped[maxCharacters];
            if (!names[c]) continue;
            const int count = charactersOf(names[c], characters);
            if (count < 2 || font->cid_to_ucs[c] != static_cast<unsigned short>(fz_unicode_from_glyph_name(names[c])))
                continue;
            if (font->to_unicode && pdf_lookup_cmap_full(font->to_unicode, static_cast<unsigned>(c), mapped) > 0)
                continue;
            if (!map) {
                map = pdf_new_cmap(ctx);
                pdf_add_codespace(ctx, map, 0, 255, 1);
            }
            pdf_map_one_to_many(ctx, map, static_cast<unsigned>(c), characters, static_cast<size_t>(count));
        }
        if (map) {
            pdf_sort_cmap(ctx, map);
            // The font's own map still answers for the codes it gives.
            if (font->to_unicode) pdf_set_usecmap(ctx, map, font->to_unicode);
            pdf_drop_cmap(ctx, font->to_unicode);
            font->to_unicode = map;
            map = nullptr;
        }
    }
    fz_always(ctx) {
        pdf_drop_cmap(ctx, map);
        pdf_drop_obj(ctx, object);
    }
    fz_catch(ctx) {
        // A font whose encoding cannot be read is left as MuPDF reads it.
    }
}

}  // namespace ce::mupdf
