#include "platform/BudgetedDevice.h"

namespace ce::mupdf {

namespace {

struct BudgetedDevice {
    fz_device super;
    fz_device* target;
    long long remaining;
    fz_cookie* cookie;
    TextBudget* text;
};

// The text the target may be given of `text`: all of it without a text budget or while
// it fits, none once the budget is spent, else a new text of its first characters up to
// the budget (`*part`, for the caller to drop).
const fz_text* budgetedText(fz_context* ctx, fz_device* device, const fz_text* text, fz_text** part) {
    TextBudget* budget = reinterpret_cast<BudgetedDevice*>(device)->text;
    if (!budget) return text;
    long long characters = 0;
    for (const fz_text_span* span = text->head; span; span = span->next) characters += span->len;
    if (characters <= budget->budget) {
        budget->budget -= characters;
        return text;
    }
    budget->cut = true;
    if (budget->budget <= 0) return nullptr;
    *part = fz_new_text(ctx);
    for (const fz_text_span* span = text->head; span && budget->budget > 0; span = span->next) {
        for (int i = 0; i < span->len && budget->budget > 0; ++i, --budget->budget) {
            const fz_text_item& item = span->items[i];
            fz_matrix trm = span->trm;
            trm.e = item.x;
            trm.f = item.y;
            fz_show_glyph(ctx, *part, span->font, trm, item.gid, item.ucs, span->wmode, span->bidi_level,
                          static_cast<fz_bidi_direction>(span->markup_dir),
                          static_cast<fz_text_language>(span->language));
        }
    }
    return *part;
}

// Passes the part of `text` within the text budget to `pass` (nothing when none is).
template <typename Pass>
void passText(fz_context* ctx, fz_device* dev, const fz_text* text, Pass pass) {
    fz_text* part = nullptr;
    fz_var(part);
    fz_try(ctx) {
        if (const fz_text* passed = budgetedText(ctx, dev, text, &part)) pass(passed);
    }
    fz_always(ctx) { fz_drop_text(ctx, part); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The target of a call that draws or opens something, counted against the budget.
// Once the budget is spent the cookie tells the interpreter to stop (it stops at the
// next operator of every content stream it is in, also where a raised error would be
// swallowed) and the call raises an abort.
fz_device* targetOf(fz_context* ctx, fz_device* device) {
    auto* budgeted = reinterpret_cast<BudgetedDevice*>(device);
    if (budgeted->remaining-- <= 0) {
        budgeted->cookie->abort = 1;
        fz_throw(ctx, FZ_ERROR_ABORT, "the page draws more than one page may");
    }
    return budgeted->target;
}

// The target of a call that closes what another opened (a clip, a group): never
// refused, because MuPDF makes these while restoring its state and must not fail there.
fz_device* closingTargetOf(fz_device* device) { return reinterpret_cast<BudgetedDevice*>(device)->target; }

// Runs one call of the target that draws an image or a shading. The decoders raise
// errors for data they cannot read (a bit depth of 7, a JPEG 2000 stream of garbage);
// the picture is then left out and the rest of the page drawn. Aborts pass on.
template <typename Draw>
void drawOrSkip(fz_context* ctx, Draw draw) {
    fz_try(ctx) { draw(); }
    fz_catch(ctx) {
        if (fz_caught(ctx) == FZ_ERROR_ABORT || fz_caught(ctx) == FZ_ERROR_TRYLATER) fz_rethrow(ctx);
        fz_warn(ctx, "left out a picture that cannot be drawn: %s", fz_caught_message(ctx));
    }
}

void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    fz_fill_path(ctx, targetOf(ctx, dev), path, evenOdd, ctm, cs, color, alpha, params);
}
void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_stroke_path(ctx, targetOf(ctx, dev), path, stroke, ctm, cs, color, alpha, params);
}
void clipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor) {
    fz_clip_path(ctx, targetOf(ctx, dev), path, evenOdd, ctm, scissor);
}
void clipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor) {
    fz_clip_stroke_path(ctx, targetOf(ctx, dev), path, stroke, ctm, scissor);
}
void fillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs, const float* color,
              float alpha, fz_color_params params) {
    fz_device* target = targetOf(ctx, dev);
    passText(ctx, dev, text, [&](const fz_text* t) { fz_fill_text(ctx, target, t, ctm, cs, color, alpha, params); });
}
void strokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_device* target = targetOf(ctx, dev);
    passText(ctx, dev, text,
             [&](const fz_text* t) { fz_stroke_text(ctx, target, t, stroke, ctm, cs, color, alpha, params); });
}
// A clip must reach the target even past the text budget, since its pop will: it is
// then made by the text within the budget, or by empty text.
template <typename Clip>
void clipByText(fz_context* ctx, fz_device* dev, const fz_text* text, Clip clip) {
    fz_device* target = targetOf(ctx, dev);
    fz_text* part = nullptr;
    fz_var(part);
    fz_try(ctx) {
        const fz_text* passed = budgetedText(ctx, dev, text, &part);
        if (!passed) passed = part = fz_new_text(ctx);
        clip(target, passed);
    }
    fz_always(ctx) { fz_drop_text(ctx, part); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}
void clipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    clipByText(ctx, dev, text, [&](fz_device* target, const fz_text* t) { fz_clip_text(ctx, target, t, ctm, scissor); });
}
void clipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor) {
    clipByText(ctx, dev, text,
               [&](fz_device* target, const fz_text* t) { fz_clip_stroke_text(ctx, target, t, stroke, ctm, scissor); });
}
void ignoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    fz_device* target = targetOf(ctx, dev);
    passText(ctx, dev, text, [&](const fz_text* t) { fz_ignore_text(ctx, target, t, ctm); });
}
void fillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_device* target = targetOf(ctx, dev);
    if (target->fill_shade) drawOrSkip(ctx, [&] { target->fill_shade(ctx, target, shade, ctm, alpha, params); });
}
void fillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_device* target = targetOf(ctx, dev);
    if (target->fill_image) drawOrSkip(ctx, [&] { target->fill_image(ctx, target, image, ctm, alpha, params); });
}
void fillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs, const float* color,
                   float alpha, fz_color_params params) {
    fz_device* target = targetOf(ctx, dev);
    if (target->fill_image_mask)
        drawOrSkip(ctx, [&] { target->fill_image_mask(ctx, target, image, ctm, cs, color, alpha, params); });
}
void clipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    fz_clip_image_mask(ctx, targetOf(ctx, dev), image, ctm, scissor);
}
void popClip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, closingTargetOf(dev)); }
void beginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
    fz_begin_mask(ctx, targetOf(ctx, dev), area, luminosity, cs, bc, params);
}
void endMask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, closingTargetOf(dev)); }
void beginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha) {
    fz_begin_group(ctx, targetOf(ctx, dev), area, cs, isolated, knockout, blendmode, alpha);
}
void endGroup(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, closingTargetOf(dev)); }
int beginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id) {
    return fz_begin_tile_id(ctx, targetOf(ctx, dev), area, view, xstep, ystep, ctm, id);
}
void endTile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, closingTargetOf(dev)); }
void renderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
    fz_render_flags(ctx, closingTargetOf(dev), set, clear);
}
void setDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* spaces) {
    fz_set_default_colorspaces(ctx, closingTargetOf(dev), spaces);
}
void beginLayer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, targetOf(ctx, dev), name); }
void endLayer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, closingTargetOf(dev)); }

}  // namespace

fz_device* newBudgetedDevice(fz_context* ctx, fz_device* target, long long budget, fz_cookie* cookie,
                             TextBudget* text) {
    auto* device = fz_new_derived_device(ctx, BudgetedDevice);
    device->target = target;
    device->remaining = budget;
    device->cookie = cookie;
    device->text = text;
    device->super.hints = target->hints;
    device->super.flags = target->flags;
    device->super.fill_path = fillPath;
    device->super.stroke_path = strokePath;
    device->super.clip_path = clipPath;
    device->super.clip_stroke_path = clipStrokePath;
    device->super.fill_text = fillText;
    device->super.stroke_text = strokeText;
    device->super.clip_text = clipText;
    device->super.clip_stroke_text = clipStrokeText;
    device->super.ignore_text = ignoreText;
    device->super.fill_shade = fillShade;
    device->super.fill_image = fillImage;
    device->super.fill_image_mask = fillImageMask;
    device->super.clip_image_mask = clipImageMask;
    device->super.pop_clip = popClip;
    device->super.begin_mask = beginMask;
    device->super.end_mask = endMask;
    device->super.begin_group = beginGroup;
    device->super.end_group = endGroup;
    device->super.begin_tile = beginTile;
    device->super.end_tile = endTile;
    device->super.render_flags = renderFlags;
    device->super.set_default_colorspaces = setDefaultColorspaces;
    device->super.begin_layer = beginLayer;
    device->super.end_layer = endLayer;
    return &device->super;
}

}  // namespace ce::mupdf
