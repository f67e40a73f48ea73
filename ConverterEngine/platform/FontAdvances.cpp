#include "platform/FontAdvances.h"

#include <cmath>

namespace ce::mupdf {

namespace {

// Whether a glyph's program advance and its width in the font dictionary (both in
// thousandths of an em) disagree: by a tenth of an em or more, where MuPDF takes the gap
// left behind a glyph for a word space (from some 0.15 em) or a glyph's box covers much
// of the next one's.
bool disagree(float program, int width) {
    return width > 0 && std::abs(program - static_cast<float>(width)) >= 100;
}

// Sets the advance MuPDF caches for glyph `gid`. Its cache (fz_font::advance_cache)
// holds blocks of 256 glyphs, made when a glyph of the block is first measured, as the
// call before this one does.
void settleAdvance(fz_context* ctx, fz_font* font, int gid, int width) {
    const float program = fz_advance_glyph(ctx, font, gid, 0) * 1000;
    if (!disagree(program, width) || !font->advance_cache || !font->advance_cache[gid >> 8]) return;
    font->advance_cache[gid >> 8][gid & 255] = static_cast<float>(width) / 1000;
}

}  // namespace

pdf_font_desc* loadFontWithSettledAdvances(fz_context* ctx, pdf_document* doc, int number) {
    pdf_obj* object = pdf_new_indirect(ctx, doc, number, 0);
    pdf_font_desc* desc = nullptr;
    fz_var(desc);
    fz_try(ctx) {
        desc = pdf_load_font(ctx, doc, nullptr, object);
        fz_font* font = desc->font;
        if (desc->is_embedded && desc->wmode == 0 && font && font->ft_face && !font->t3procs &&
            !font->flags.ft_substitute) {
            // The width of each glyph that the dictionary gives one width: -1 where it
            // gives none, -2 where codes drawing the glyph have different widths.
            int* widths = static_cast<int*>(fz_malloc(ctx, sizeof(int) * static_cast<size_t>(font->glyph_count)));
            fz_try(ctx) {
                for (int gid = 0; gid < font->glyph_count; ++gid) widths[gid] = -1;
                for (int i = 0; i < desc->hmtx_len; ++i) {
                    const pdf_hmtx& range = desc->hmtx[i];
                    for (int cid = range.lo; cid <= range.hi; ++cid) {
                        const int gid = pdf_font_cid_to_gid(ctx, desc, cid);
                        if (gid <= 0 || gid >= font->glyph_count) continue;
                        widths[gid] = widths[gid] == -1 || widths[gid] == range.w ? range.w : -2;
                    }
                }
                for (int gid = 1; gid < font->glyph_count; ++gid)
                    if (widths[gid] >= 0) settleAdvance(ctx, font, gid, widths[gid]);
            }
            fz_always(ctx) { fz_free(ctx, widths); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, object); }
    fz_catch(ctx) {
        pdf_drop_font(ctx, desc);
        fz_rethrow(ctx);
    }
    return desc;
}

}  // namespace ce::mupdf
