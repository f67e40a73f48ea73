"""Writes a typeset document (real.typeset) as HTML, flat OpenDocument text or Markdown, and turns it into
a PDF with headless Chromium, LibreOffice or pandoc (Markdown to DOCX, then LibreOffice).

A document is a dict: its page ("size" A4 or Letter, "margins" in cm, "font", "base" size in points,
"accent" colour, "header" running text or None, "footer" text or None, "numbers" None, "page" or
"page-of") and its "blocks", each a dict with a "kind":

    letterhead  name, lines, logo (SVG text)          title     text
    heading     level (1, 2), text                     para      text, lead (a bold run-in) or None
    list        items, ordered                         lines     lines (an address, a date), bold first?
    kv          pairs [(key, value)]                   addresses blocks [[line, ...], ...] side by side
    table       head [[(text, span), ...]], rows [{"cells", "indent", "total", "section", "bar"}], align,
                rule ("grid", "rules", "none", "zebra"), widths, caption, units, notes, head_bottom
                (heads set at the foot of their cells), pipe_widths (Markdown gives pandoc the widths); a "bar" row is one cell across the table in the
                accent colour (a title bar between a listing's groups)
    signature   closing, name, role, scribble (SVG)    fields    rows [[(label, share), ...]], values (filled in)
    checks      question, options [(text, checked)]    rule / pagebreak
    columns     count: the blocks after it are set in that many columns
    chart       svg, width, height (cm), caption: a drawn chart with its caption under it
    pair        tables: two table blocks side by side

Each writer is deterministic: the same document gives the same file.
"""
import base64
import html
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-pdf-header-footer"]
PAGE_CM = {"A4": (21.0, 29.7), "Letter": (21.59, 27.94), "A4 landscape": (29.7, 21.0)}


class TypesetError(RuntimeError):
    """A converter failed or wrote no PDF."""


def _numbers_css(doc):
    if doc["numbers"] == "page-of":
        return '"' + doc["page_word"] + ' " counter(page) " ' + doc["of_word"] + ' " counter(pages)'
    if doc["numbers"] == "page":
        return "counter(page)"
    return None


def _css_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def to_html(doc):
    """The document as one HTML file laid out for print (running texts in the page's margin boxes)."""
    m = doc["margins"]
    small = f"font: {doc['base'] - 2}pt '{doc['font']}'; color: #444"
    boxes = []
    if doc["header"]:
        boxes.append(f"@top-{doc['header_at']} {{ content: {_css_string(doc['header'])}; {small} }}")
    if doc["footer"]:
        boxes.append(f"@bottom-left {{ content: {_css_string(doc['footer'])}; {small} }}")
    numbers = _numbers_css(doc)
    if numbers:
        at = "bottom-right" if doc["footer"] else "bottom-center"
        boxes.append(f"@{at} {{ content: {numbers}; {small} }}")
    first = "@page :first { @top-left { content: none } @top-right { content: none } @top-center { content: none } }" \
        if doc.get("first_plain") else ""
    accent = doc["accent"]
    css = f"""
@page {{ size: {doc['size']}; margin: {m[0]}cm {m[1]}cm {m[2]}cm {m[3]}cm; {' '.join(boxes)} }}
{first}
body {{ font-family: '{doc['font']}', sans-serif; font-size: {doc['base']}pt; line-height: {doc['leading']};
  margin: 0; color: #111; }}
h1.title {{ font-size: {doc['base'] * 1.9:.1f}pt; margin: 0 0 0.5em; color: {accent}; }}
h2 {{ font-size: {doc['base'] * 1.35:.1f}pt; margin: 1em 0 0.4em; color: {accent}; break-after: avoid; }}
h3 {{ font-size: {doc['base'] * 1.1:.1f}pt; margin: 0.8em 0 0.3em; break-after: avoid; }}
p {{ margin: 0 0 0.6em; text-align: {doc['align']}; }}
ul, ol {{ margin: 0 0 0.6em; padding-left: 1.6em; }} li {{ margin-bottom: 0.2em; }}
.letterhead {{ display: flex; align-items: center; gap: 0.6cm; border-bottom: 2px solid {accent}; padding-bottom: 0.3cm;
  margin-bottom: 0.8cm; }}
.letterhead.right {{ flex-direction: row-reverse; text-align: right; }}
.letterhead .name {{ font-size: {doc['base'] * 1.6:.1f}pt; font-weight: bold; color: {accent}; }}
.letterhead .addr {{ font-size: {doc['base'] - 1.5}pt; color: #444; }}
.lines {{ margin: 0 0 0.9em; }}
.kv {{ border-collapse: collapse; margin: 0 0 0.9em; }} .kv td {{ padding: 0.05em 0.8em 0.05em 0; vertical-align: top; }}
.kv td.k {{ font-weight: bold; }}
.addresses {{ display: flex; gap: 1.2cm; margin: 0 0 0.9em; }} .addresses div {{ flex: 1; }}
table.data {{ border-collapse: collapse; width: 100%; margin: 0.3em 0 0.4em; font-size: {doc['base'] - 0.5}pt; }}
table.data td, table.data th {{ padding: 0.18em 0.45em; vertical-align: top; }}
table.data th {{ font-weight: bold; }}
table.grid td, table.grid th {{ border: 0.6pt solid #555; }}
table.grid th {{ background: #e8e8e8; }}
table.rules {{ border-top: 1.2pt solid #000; border-bottom: 1.2pt solid #000; }}
table.rules thead tr:last-child th {{ border-bottom: 0.6pt solid #000; }}
table.rules thead tr:not(:last-child) th.span {{ border-bottom: 0.5pt solid #000; }}
table.zebra thead th {{ background: {accent}; color: #fff; }}
table.zebra tbody tr:nth-child(even) td {{ background: #eef1f5; }}
tr.total td {{ font-weight: bold; border-top: 0.6pt solid #000; }}
tr.section td {{ font-weight: bold; }}
.caption {{ font-weight: bold; margin: 0.8em 0 0.2em; }} .units {{ font-style: italic; font-size: {doc['base'] - 1}pt; }}
.notes p {{ font-size: {doc['base'] - 2}pt; margin: 0 0 0.2em; }}
.signature {{ margin: 1em 0; }} .signature svg {{ display: block; margin: 0.3em 0; }}
.fields {{ display: flex; gap: 0.4cm; margin: 0 0 0.45cm; }}
.fields div {{ font-size: {doc['base'] - 1.5}pt; }} .fields .box {{ border: 0.6pt solid #333; height: 0.7cm; margin-top: 0.1cm; }}
.fields .box.filled {{ height: 0.58cm; padding: 0.12cm 0.2cm 0; font-size: {doc['base'] + 0.5}pt; color: #1a2a6c; }}
.checks {{ margin: 0 0 0.45cm; }} .checks span {{ margin-right: 1.2em; white-space: nowrap; }}
.checks i {{ display: inline-block; width: 0.32cm; height: 0.32cm; border: 0.8pt solid #222; vertical-align: -0.05cm;
  margin-right: 0.25em; text-align: center; font-style: normal; line-height: 0.32cm; font-size: 8pt; }}
hr {{ border: 0; border-top: 1px solid #888; margin: 0.5em 0 0.9em; }}
.cols {{ column-gap: 0.8cm; }}
.chart {{ margin: 0.6em 0 0.2em; }} .chart svg {{ display: block; }}
.pair {{ display: flex; gap: 0.8cm; align-items: flex-start; }} .pair > div {{ flex: 1; }}
"""
    out = [f"<!DOCTYPE html><html lang='{doc['lang']}'><head><meta charset='utf-8'><style>{css}</style></head><body>"]
    closing = ""
    for b in doc["blocks"]:
        k = b["kind"]
        if k == "letterhead":
            out.append(f"<div class='letterhead {b.get('align', '')}'>{b['logo']}<div><div class='name'>{html.escape(b['name'])}"
                       f"</div><div class='addr'>{'<br>'.join(map(html.escape, b['lines']))}</div></div></div>")
        elif k == "title":
            out.append(f"<h1 class='title'>{html.escape(b['text'])}</h1>")
        elif k == "heading":
            tag = "h2" if b["level"] == 1 else "h3"
            out.append(f"<{tag}>{html.escape(b['text'])}</{tag}>")
        elif k == "para":
            lead = f"<b>{html.escape(b['lead'])}</b> " if b.get("lead") else ""
            out.append(f"<p>{lead}{html.escape(b['text'])}</p>")
        elif k == "list":
            tag = "ol" if b["ordered"] else "ul"
            out.append(f"<{tag}>" + "".join(f"<li>{html.escape(i)}</li>" for i in b["items"]) + f"</{tag}>")
        elif k == "lines":
            rows = [html.escape(x) for x in b["lines"]]
            if b.get("bold_first"):
                rows[0] = f"<b>{rows[0]}</b>"
            style = " style='text-align:right'" if b.get("right") else ""
            out.append(f"<div class='lines'{style}>{'<br>'.join(rows)}</div>")
        elif k == "kv":
            out.append("<table class='kv'>" + "".join(f"<tr><td class='k'>{html.escape(a)}</td><td>{html.escape(v)}</td></tr>"
                                                      for a, v in b["pairs"]) + "</table>")
        elif k == "addresses":
            out.append("<div class='addresses'>" + "".join(
                "<div>" + f"<b>{html.escape(bl[0])}</b><br>" + "<br>".join(map(html.escape, bl[1:])) + "</div>"
                for bl in b["blocks"]) + "</div>")
        elif k == "table":
            out.append(_html_table(b))
        elif k == "signature":
            out.append(f"<div class='signature'>{html.escape(b['closing'])}{b['scribble']}{html.escape(b['name'])}"
                       f"<br>{html.escape(b['role'])}</div>")
        elif k == "fields":
            values = b.get("values") or [[""] * len(row) for row in b["rows"]]
            for row, filled in zip(b["rows"], values):
                out.append("<div class='fields'>" + "".join(
                    f"<div style='flex:{share}'>{html.escape(label)}" +
                    (f"<div class='box filled'>{html.escape(value)}</div>" if value else "<div class='box'></div>") + "</div>"
                    for (label, share), value in zip(row, filled)) + "</div>")
        elif k == "checks":
            opts = "".join(f"<span><i>{'✓' if on else ''}</i>{html.escape(t)}</span>" for t, on in b["options"])
            out.append(f"<div class='checks'>{html.escape(b['question'])}<br>{opts}</div>")
        elif k == "rule":
            out.append("<hr>")
        elif k == "pagebreak":
            out.append("<div style='break-before: page'></div>")
        elif k == "chart":
            out.append(f"<div class='chart'>{b['svg']}</div><div class='caption'>{html.escape(b['caption'])}</div>")
        elif k == "pair":
            out.append("<div class='pair'>" + "".join(f"<div>{_html_table(t)}</div>" for t in b["tables"]) + "</div>")
        elif k == "columns":
            out.append(f"<div class='cols' style='columns: {b['count']}'>")
            closing = "</div>"
        else:
            raise ValueError(f"unknown block {k!r}")
    out.append(closing + "</body></html>")
    return "\n".join(out)


def _html_table(b):
    parts = []
    if b.get("caption"):
        parts.append(f"<div class='caption'>{html.escape(b['caption'])}</div>")
    if b.get("units"):
        parts.append(f"<div class='units'>{html.escape(b['units'])}</div>")
    align = b["align"]
    parts.append(f"<table class='data {b['rule']}'>")
    th_extra = ";vertical-align:bottom" if b.get("head_bottom") else ""
    if b.get("widths"):
        total = sum(b["widths"])
        parts.append("<colgroup>" + "".join(f"<col style='width:{100 * w / total:.1f}%'>" for w in b["widths"]) + "</colgroup>")
    parts.append("<thead>")
    for row in b["head"]:
        cells, col = [], 0
        for text, span in row:
            a = "left" if align[col] == "l" else ("center" if span > 1 else "right")
            cls = " class='span'" if span > 1 else ""
            cells.append(f"<th colspan='{span}'{cls} style='text-align:{a}{th_extra}'>{html.escape(text)}</th>")
            col += span
        parts.append("<tr>" + "".join(cells) + "</tr>")
    parts.append("</thead><tbody>")
    for row in b["rows"]:
        if row.get("bar"):
            parts.append(f"<tr><td colspan='{len(align)}' style='background:{b['bar_colour']};color:#fff;"
                         f"font-weight:bold;padding:0.25em 0.45em'>{html.escape(row['cells'][0])}</td></tr>")
            continue
        cls = " class='total'" if row.get("total") else (" class='section'" if row.get("section") else "")
        cells = []
        # A row left blank to be filled in (a form's claim lines) keeps the height of a line of text.
        blank = "&nbsp;" if not any(row["cells"]) else ""
        for col, text in enumerate(row["cells"]):
            style = f"text-align:{'left' if align[col] == 'l' else 'right'}"
            if col == 0 and row.get("indent"):
                style += f";padding-left:{0.45 + 1.1 * row['indent']:.2f}em"
            cells.append(f"<td style='{style}'>{html.escape(text) or blank}</td>")
        parts.append(f"<tr{cls}>" + "".join(cells) + "</tr>")
    parts.append("</tbody></table>")
    if b.get("notes"):
        parts.append("<div class='notes'>" + "".join(f"<p>{html.escape(n)}</p>" for n in b["notes"]) + "</div>")
    return "".join(parts)


# Flat OpenDocument text (one XML file LibreOffice opens as it is).
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')


def _p(style, text):
    return f'<text:p text:style-name="{style}">{escape(text)}</text:p>'


def _svg_frame(name, svg, width_cm, height_cm):
    data = base64.b64encode(svg.encode()).decode()
    return (f'<draw:frame draw:name="{name}" text:anchor-type="as-char" svg:width="{width_cm}cm" '
            f'svg:height="{height_cm}cm"><draw:image><office:binary-data>{data}</office:binary-data>'
            f'</draw:image></draw:frame>')


def to_fodt(doc):
    """The document as flat OpenDocument text: styles, a master page with the running texts and page
    numbers, and the body (tables as Writer tables with spans and rules)."""
    w, h = PAGE_CM[doc["size"]]
    m = doc["margins"]
    b0, acc, font = doc["base"], doc["accent"], doc["font"]
    auto, body = [], []
    counter = {"t": 0, "f": 0}

    cell_props = {}

    def cell_style(name, props):
        cell_props[name] = props
        auto.append(f'<style:style style:name="{name}" style:family="table-cell">'
                    f'<style:table-cell-properties fo:padding="0.06cm" {props}/></style:style>')

    thin, thick = "0.5pt solid #555555", "1.1pt solid #000000"
    cell_style("Cgrid", f'fo:border="{thin}"')
    cell_style("CgridH", f'fo:border="{thin}" fo:background-color="#e8e8e8"')
    cell_style("Cplain", 'fo:border="none"')
    cell_style("CruleTop", f'fo:border-top="{thick}" fo:border-bottom="none" fo:border-left="none" fo:border-right="none"')
    cell_style("CruleHead", f'fo:border-bottom="{thin}" fo:border-top="none" fo:border-left="none" fo:border-right="none"')
    cell_style("CruleHeadTop", f'fo:border-top="{thick}" fo:border-bottom="{thin}" fo:border-left="none" fo:border-right="none"')
    cell_style("CruleBottom", f'fo:border-bottom="{thick}" fo:border-top="none" fo:border-left="none" fo:border-right="none"')
    cell_style("CruleTotal", f'fo:border-top="{thin}" fo:border-bottom="none" fo:border-left="none" fo:border-right="none"')
    cell_style("CzebraH", f'fo:background-color="{acc}" fo:border="none"')
    cell_style("Czebra", 'fo:background-color="#eef1f5" fo:border="none"')
    cell_style("Cbox", f'fo:border="{thin}"')
    for level in range(1, 4):
        auto.append(f'<style:style style:name="Indent{level}" style:family="paragraph" style:parent-style-name="Cell">'
                    f'<style:paragraph-properties fo:margin-left="{0.4 * level:.1f}cm"/></style:style>')

    def table(b):
        counter["t"] += 1
        name = f"T{counter['t']}"
        ncol = len(b["align"])
        widths = b.get("widths") or [1] * ncol
        total_w = sum(widths)
        width = w - m[1] - m[3]
        if doc.get("columns_on"):
            width = (width - 0.8) / doc["columns_on"]
        auto.append(f'<style:style style:name="{name}" style:family="table"><style:table-properties '
                    f'style:width="{width:.2f}cm" table:align="margins" fo:margin-top="0.1cm" fo:margin-bottom="0.2cm"/></style:style>')
        cols = []
        for i, cw in enumerate(widths):
            auto.append(f'<style:style style:name="{name}.{i}" style:family="table-column"><style:table-column-properties '
                        f'style:rel-column-width="{int(1000 * cw / total_w)}*"/></style:style>')
            cols.append(f'<table:table-column table:style-name="{name}.{i}"/>')
        rule = b["rule"]
        rows_xml = []
        nhead = len(b["head"])

        def row_xml(cells, styles, paras):
            xml = ["<table:table-row>"]
            for (text, span), st, para in zip(cells, styles, paras):
                attr = f' table:number-columns-spanned="{span}"' if span > 1 else ""
                xml.append(f'<table:table-cell table:style-name="{st}" office:value-type="string"{attr}>{_p(para, text)}'
                           f'</table:table-cell>' + "<table:covered-table-cell/>" * (span - 1))
            xml.append("</table:table-row>")
            return "".join(xml)

        head_xml = []
        for r, row in enumerate(b["head"]):
            styles, paras, col = [], [], 0
            for text, span in row:
                if rule == "grid":
                    st = "CgridH"
                elif rule == "rules":
                    st = "CruleHeadTop" if r == 0 and (nhead == 1 or span > 1) else (
                        "CruleTop" if r == 0 else ("CruleHead" if r == nhead - 1 else "Cplain"))
                    if r == 0 and nhead > 1 and span == 1:
                        st = "CruleTop"
                elif rule == "zebra":
                    st = "CzebraH"
                else:
                    st = "Cplain"
                if b.get("head_bottom"):
                    if st + "Bottom" not in cell_props:
                        cell_style(st + "Bottom", 'style:vertical-align="bottom" ' + cell_props[st])
                    st += "Bottom"
                styles.append(st)
                paras.append(("HeadWhite" if rule == "zebra" else "Head") + ("L" if b["align"][col] == "l" and span == 1 else
                                                                               ("C" if span > 1 else "R")))
                col += span
            head_xml.append(row_xml(row, styles, paras))
        for i, row in enumerate(b["rows"]):
            last = i == len(b["rows"]) - 1
            if row.get("bar"):
                bar = "Cbar" + b["bar_colour"].lstrip("#")
                if bar not in cell_props:
                    cell_style(bar, f'fo:background-color="{b["bar_colour"]}" fo:border="none"')
                rows_xml.append(row_xml([(row["cells"][0], ncol)], [bar], ["HeadWhiteL"]))
                continue
            styles, paras = [], []
            for col, text in enumerate(row["cells"]):
                if rule == "grid":
                    st = "Cgrid"
                elif rule == "rules":
                    st = "CruleBottom" if last else ("CruleTotal" if row.get("total") else "Cplain")
                elif rule == "zebra":
                    st = "Czebra" if i % 2 else "Cplain"
                else:
                    st = "CruleTotal" if row.get("total") else "Cplain"
                styles.append(st)
                bold = row.get("total") or row.get("section")
                if col == 0 and row.get("indent"):
                    para = f"Indent{min(row['indent'], 3)}"
                else:
                    para = ("CellB" if bold else "Cell") + ("" if b["align"][col] == "l" else "R")
                if col == 0 and bold and not row.get("indent"):
                    para = "CellB"
                paras.append(para)
            rows_xml.append(row_xml([(c, 1) for c in row["cells"]], styles, paras))
        out = []
        if b.get("caption"):
            out.append(_p("Caption", b["caption"]))
        if b.get("units"):
            out.append(_p("Units", b["units"]))
        out.append(f'<table:table table:name="{name}" table:style-name="{name}">' + "".join(cols) +
                   "<table:table-header-rows>" + "".join(head_xml) + "</table:table-header-rows>" + "".join(rows_xml) +
                   "</table:table>")
        out.extend(_p("Note", n) for n in b.get("notes") or [])
        return "".join(out)

    def borderless(rows, widths, para_styles):
        counter["t"] += 1
        name = f"T{counter['t']}"
        width = (w - m[1] - m[3]) * sum(widths)
        auto.append(f'<style:style style:name="{name}" style:family="table"><style:table-properties '
                    f'style:width="{width:.2f}cm" table:align="left" fo:margin-bottom="0.3cm"/></style:style>')
        cols = ""
        for i, cw in enumerate(widths):
            auto.append(f'<style:style style:name="{name}.{i}" style:family="table-column"><style:table-column-properties '
                        f'style:column-width="{(w - m[1] - m[3]) * cw:.2f}cm"/></style:style>')
            cols += f'<table:table-column table:style-name="{name}.{i}"/>'
        xml = [f'<table:table table:name="{name}" table:style-name="{name}">{cols}']
        for row in rows:
            xml.append("<table:table-row>" + "".join(
                f'<table:table-cell table:style-name="Cplain" office:value-type="string">{cell}</table:table-cell>'
                for cell in row) + "</table:table-row>")
        xml.append("</table:table>")
        return "".join(xml)

    open_section = False
    for b in doc["blocks"]:
        k = b["kind"]
        if k == "letterhead":
            counter["f"] += 1
            logo = '<text:p text:style-name="Plain">' + _svg_frame("logo%d" % counter["f"], b["logo"], 1.8, 1.8) + "</text:p>"
            name = _p("Letterhead", b["name"]) + "".join(_p("LetterheadAddr", x) for x in b["lines"])
            cells = [logo, name] if b.get("align") != "right" else [name, logo]
            widths = [0.15, 0.85] if b.get("align") != "right" else [0.85, 0.15]
            body.append(borderless([cells], widths, None))
            body.append('<text:p text:style-name="RuleAccent"/>')
        elif k == "title":
            body.append(_p("Title", b["text"]))
        elif k == "heading":
            body.append(_p(f"H{b['level']}", b["text"]))
        elif k == "para":
            lead = f'<text:span text:style-name="Bold">{escape(b["lead"])}</text:span> ' if b.get("lead") else ""
            body.append(f'<text:p text:style-name="Body">{lead}{escape(b["text"])}</text:p>')
        elif k == "list":
            style = "LNum" if b["ordered"] else "LBullet"
            body.append(f'<text:list text:style-name="{style}">' + "".join(
                f"<text:list-item>{_p('ListPara', i)}</text:list-item>" for i in b["items"]) + "</text:list>")
        elif k == "lines":
            rows = [escape(x) for x in b["lines"]]
            if b.get("bold_first"):
                rows[0] = f'<text:span text:style-name="Bold">{rows[0]}</text:span>'
            style = "BlockRight" if b.get("right") else "Block"
            body.append(f'<text:p text:style-name="{style}">' + "<text:line-break/>".join(rows) + "</text:p>")
        elif k == "kv":
            body.append(borderless([[f'<text:p text:style-name="CellB">{escape(a)}</text:p>', _p("Cell", v)]
                                    for a, v in b["pairs"]], [0.22, 0.45], None))
        elif k == "addresses":
            share = 0.9 / len(b["blocks"])
            body.append(borderless([[f'<text:p text:style-name="Cell"><text:span text:style-name="Bold">{escape(bl[0])}'
                                     f'</text:span><text:line-break/>' + "<text:line-break/>".join(map(escape, bl[1:])) +
                                     "</text:p>" for bl in b["blocks"]]], [share] * len(b["blocks"]), None))
        elif k == "table":
            body.append(table(b))
        elif k == "signature":
            counter["f"] += 1
            body.append(_p("Body", b["closing"]))
            body.append('<text:p text:style-name="Plain">' + _svg_frame("sig%d" % counter["f"], b["scribble"], 4.0, 1.3) + "</text:p>")
            body.append(f'<text:p text:style-name="Block">{escape(b["name"])}<text:line-break/>{escape(b["role"])}</text:p>')
        elif k == "fields":
            values = b.get("values") or [[""] * len(row) for row in b["rows"]]
            for row, filled in zip(b["rows"], values):
                total = sum(s for _, s in row)
                counter["t"] += 1
                name = f"T{counter['t']}"
                width = w - m[1] - m[3]
                auto.append(f'<style:style style:name="{name}" style:family="table"><style:table-properties '
                            f'style:width="{width:.2f}cm" table:align="margins" fo:margin-bottom="0.25cm"/></style:style>')
                cols, labels, boxes = "", "", ""
                for i, ((label, share), value) in enumerate(zip(row, filled)):
                    auto.append(f'<style:style style:name="{name}.{i}" style:family="table-column"><style:table-column-properties '
                                f'style:rel-column-width="{int(1000 * share / total)}*"/></style:style>')
                    cols += f'<table:table-column table:style-name="{name}.{i}"/>'
                    labels += f'<table:table-cell table:style-name="Cplain" office:value-type="string">{_p("Small", label)}</table:table-cell>'
                    boxes += ('<table:table-cell table:style-name="Cbox" office:value-type="string">' +
                              (_p("FieldBox", value) if value else '<text:p text:style-name="FieldBox"/>') + "</table:table-cell>")
                body.append(f'<table:table table:name="{name}" table:style-name="{name}">{cols}<table:table-row>{labels}'
                            f'</table:table-row><table:table-row>{boxes}</table:table-row></table:table>')
        elif k == "checks":
            opts = "    ".join(("☒ " if on else "☐ ") + escape(t) for t, on in b["options"])
            body.append(f'<text:p text:style-name="Block">{escape(b["question"])}<text:line-break/>{opts}</text:p>')
        elif k == "rule":
            body.append('<text:p text:style-name="Rule"/>')
        elif k == "pagebreak":
            body.append('<text:p text:style-name="Break"/>')
        elif k == "chart":
            counter["f"] += 1
            body.append('<text:p text:style-name="Plain">' + _svg_frame("chart%d" % counter["f"], b["svg"], b["width"], b["height"])
                        + "</text:p>")
            body.append(_p("Caption", b["caption"]))
        elif k == "pair":
            counter["f"] += 1
            name = "Pair%d" % counter["f"]
            auto.append(f'<style:style style:name="{name}" style:family="section"><style:section-properties '
                        f'text:dont-balance-text-columns="true"><style:columns fo:column-count="2" fo:column-gap="0.8cm"/>'
                        f'</style:section-properties></style:style>')
            before = doc.get("columns_on")
            doc["columns_on"] = 2
            body.append(f'<text:section text:style-name="{name}" text:name="{name}">' + table(b["tables"][0]) +
                        '<text:p text:style-name="ColumnBreak"/>' + table(b["tables"][1]) + "</text:section>")
            doc["columns_on"] = before
        elif k == "columns":
            auto.append(f'<style:style style:name="Sect" style:family="section"><style:section-properties>'
                        f'<style:columns fo:column-count="{b["count"]}" fo:column-gap="0.8cm"/></style:section-properties></style:style>')
            doc["columns_on"] = b["count"]
            body.append('<text:section text:style-name="Sect" text:name="Body">')
            open_section = True
        else:
            raise ValueError(f"unknown block {k!r}")
    if open_section:
        body.append("</text:section>")
    doc.pop("columns_on", None)

    small = f'fo:font-size="{b0 - 2}pt" fo:color="#444444"'
    header = footer = ""
    if doc["header"]:
        align = {"left": "start", "right": "end", "center": "center"}[doc["header_at"]]
        header = (f'<style:header><text:p text:style-name="Running" ><text:span text:style-name="Plain">{escape(doc["header"])}'
                  f'</text:span></text:p></style:header>')
        header = header.replace('"Running" ', f'"Running{align}"')
    foot = []
    if doc["footer"]:
        foot.append(escape(doc["footer"]))
    if doc["numbers"] == "page-of":
        foot.append(f'{escape(doc["page_word"])} <text:page-number text:select-page="current">1</text:page-number> '
                    f'{escape(doc["of_word"])} <text:page-count>1</text:page-count>')
    elif doc["numbers"] == "page":
        foot.append('<text:page-number text:select-page="current">1</text:page-number>')
    if foot:
        style = "Runningjustify" if len(foot) == 2 else "Runningcenter"
        footer = f'<style:footer><text:p text:style-name="{style}">' + "<text:tab/>".join(foot) + "</text:p></style:footer>"
    right_tab = w - m[1] - m[3]
    styles = f"""
<office:font-face-decls><style:font-face style:name="Main" svg:font-family="'{font}'"/></office:font-face-decls>
<office:styles>
 <style:default-style style:family="paragraph"><style:paragraph-properties fo:orphans="2" fo:widows="2"/>
  <style:text-properties style:font-name="Main" fo:font-size="{b0}pt" fo:language="{doc['lang']}" fo:country="{'ES' if doc['lang'] == 'es' else 'GB'}"/></style:default-style>
 <style:style style:name="Plain" style:family="paragraph"/>
 <style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.22cm" fo:text-align="{'justify' if doc['align'] == 'justify' else 'start'}" fo:line-height="{int(doc['leading'] * 85)}%"/></style:style>
 <style:style style:name="Block" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.4cm"/></style:style>
 <style:style style:name="BlockRight" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.4cm" fo:text-align="end"/></style:style>
 <style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.35cm"/><style:text-properties fo:font-size="{b0 * 1.9:.1f}pt" fo:font-weight="bold" fo:color="{acc}"/></style:style>
 <style:style style:name="H1" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.4cm" fo:margin-bottom="0.18cm" fo:keep-with-next="always"/><style:text-properties fo:font-size="{b0 * 1.35:.1f}pt" fo:font-weight="bold" fo:color="{acc}"/></style:style>
 <style:style style:name="H2" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.3cm" fo:margin-bottom="0.12cm" fo:keep-with-next="always"/><style:text-properties fo:font-size="{b0 * 1.1:.1f}pt" fo:font-weight="bold"/></style:style>
 <style:style style:name="Caption" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.3cm" fo:margin-bottom="0.08cm" fo:keep-with-next="always"/><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="Units" style:family="paragraph"><style:paragraph-properties fo:keep-with-next="always"/><style:text-properties fo:font-style="italic" fo:font-size="{b0 - 1}pt"/></style:style>
 <style:style style:name="Note" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.05cm"/><style:text-properties fo:font-size="{b0 - 2}pt"/></style:style>
 <style:style style:name="Small" style:family="paragraph"><style:text-properties fo:font-size="{b0 - 1.5}pt"/></style:style>
 <style:style style:name="FieldBox" style:family="paragraph"><style:paragraph-properties fo:line-height="0.55cm"/></style:style>
 <style:style style:name="Cell" style:family="paragraph"><style:text-properties fo:font-size="{b0 - 0.5}pt"/></style:style>
 <style:style style:name="CellR" style:family="paragraph" style:parent-style-name="Cell"><style:paragraph-properties fo:text-align="end"/></style:style>
 <style:style style:name="CellB" style:family="paragraph" style:parent-style-name="Cell"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="CellBR" style:family="paragraph" style:parent-style-name="CellB"><style:paragraph-properties fo:text-align="end"/></style:style>
 <style:style style:name="HeadL" style:family="paragraph" style:parent-style-name="CellB"/>
 <style:style style:name="HeadR" style:family="paragraph" style:parent-style-name="CellB"><style:paragraph-properties fo:text-align="end"/></style:style>
 <style:style style:name="HeadC" style:family="paragraph" style:parent-style-name="CellB"><style:paragraph-properties fo:text-align="center"/></style:style>
 <style:style style:name="HeadWhiteL" style:family="paragraph" style:parent-style-name="HeadL"><style:text-properties fo:color="#ffffff"/></style:style>
 <style:style style:name="HeadWhiteR" style:family="paragraph" style:parent-style-name="HeadR"><style:text-properties fo:color="#ffffff"/></style:style>
 <style:style style:name="HeadWhiteC" style:family="paragraph" style:parent-style-name="HeadC"><style:text-properties fo:color="#ffffff"/></style:style>
 <style:style style:name="ListPara" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.1cm"/></style:style>
 <style:style style:name="Letterhead" style:family="paragraph"><style:text-properties fo:font-size="{b0 * 1.6:.1f}pt" fo:font-weight="bold" fo:color="{acc}"/></style:style>
 <style:style style:name="LetterheadAddr" style:family="paragraph"><style:text-properties fo:font-size="{b0 - 1.5}pt" fo:color="#444444"/></style:style>
 <style:style style:name="RuleAccent" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.6cm" fo:border-bottom="1.5pt solid {acc}" fo:padding="0cm"/><style:text-properties fo:font-size="2pt"/></style:style>
 <style:style style:name="Rule" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.4cm" fo:border-bottom="0.5pt solid #888888" fo:padding="0cm"/><style:text-properties fo:font-size="2pt"/></style:style>
 <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="ColumnBreak" style:family="paragraph"><style:paragraph-properties fo:break-before="column"/><style:text-properties fo:font-size="2pt"/></style:style>
 <style:style style:name="Runningstart" style:family="paragraph"><style:text-properties {small}/></style:style>
 <style:style style:name="Runningend" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/><style:text-properties {small}/></style:style>
 <style:style style:name="Runningcenter" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/><style:text-properties {small}/></style:style>
 <style:style style:name="Runningjustify" style:family="paragraph"><style:paragraph-properties><style:tab-stops><style:tab-stop style:position="{right_tab:.2f}cm" style:type="right"/></style:tab-stops></style:paragraph-properties><style:text-properties {small}/></style:style>
 <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <text:list-style style:name="LBullet"><text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.7cm" fo:text-indent="-0.5cm" fo:margin-left="0.7cm"/></style:list-level-properties></text:list-level-style-bullet></text:list-style>
 <text:list-style style:name="LNum"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.7cm" fo:text-indent="-0.6cm" fo:margin-left="0.7cm"/></style:list-level-properties></text:list-level-style-number></text:list-style>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="{w}cm" fo:page-height="{h}cm" fo:margin-top="{m[0] * 0.6:.2f}cm" fo:margin-right="{m[1]}cm" fo:margin-bottom="{m[2] * 0.6:.2f}cm" fo:margin-left="{m[3]}cm" style:print-orientation="{'landscape' if w > h else 'portrait'}"/>
  <style:header-style><style:header-footer-properties fo:min-height="0.5cm" fo:margin-bottom="{m[0] * 0.4:.2f}cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0.5cm" fo:margin-top="{m[2] * 0.4:.2f}cm"/></style:footer-style></style:page-layout>
 {''.join(auto)}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PL">{header}{footer}</style:master-page></office:master-styles>
"""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.2" '
            f'office:mimetype="application/vnd.oasis.opendocument.text">{styles}<office:body><office:text>'
            + "\n".join(body) + "</office:text></office:body></office:document>\n")


def to_markdown(doc):
    """The document as pandoc Markdown (tables as pipe tables, a multi-row head joined into one row)."""
    out = []
    for b in doc["blocks"]:
        k = b["kind"]
        if k in ("letterhead",):
            out.append("**" + b["name"] + "**\\\n" + "\\\n".join(b["lines"]))
        elif k == "title":
            out.append("# " + b["text"])
        elif k == "heading":
            out.append("#" * (b["level"] + 1) + " " + b["text"])
        elif k == "para":
            out.append((f"**{b['lead']}** " if b.get("lead") else "") + b["text"])
        elif k == "list":
            out.append("\n".join((f"{n}. " if b["ordered"] else "- ") + i for n, i in enumerate(b["items"], 1)))
        elif k == "lines":
            rows = list(b["lines"])
            if b.get("bold_first"):
                rows[0] = f"**{rows[0]}**"
            out.append("\\\n".join(rows))
        elif k == "kv":
            out.append("\\\n".join(f"**{a}** {v}" for a, v in b["pairs"]))
        elif k == "addresses":
            out.extend(f"**{bl[0]}**\\\n" + "\\\n".join(bl[1:]) for bl in b["blocks"])
        elif k == "table":
            if b.get("caption"):
                out.append(f"**{b['caption']}**")
            if b.get("units"):
                out.append(f"*{b['units']}*")
            ncol = len(b["align"])
            names = [""] * ncol
            for row in b["head"]:
                col = 0
                for text, span in row:
                    for c in range(col, col + span):
                        names[c] = (names[c] + " " + text).strip()
                    col += span
            rows = ["| " + " | ".join(names) + " |",
                    "|" + "|".join(":---" if a == "l" else "---:" for a in b["align"]) + "|"]
            if b.get("pipe_widths"):   # the dashes under the head give pandoc the columns' shares
                total = sum(b["widths"])
                rows[1] = "|" + "|".join(":" + "-" * max(3, round(72 * cw / total)) if a == "l" else
                                         "-" * max(3, round(72 * cw / total)) + ":" for a, cw in zip(b["align"], b["widths"])) + "|"
            for row in b["rows"]:
                cells = list(row["cells"])
                if row.get("bar"):
                    cells = cells[:1] + [""] * (ncol - 1)
                if row.get("total") or row.get("section") or row.get("bar"):
                    cells = [f"**{c}**" if c else c for c in cells]
                if row.get("indent"):
                    cells[0] = "\u00a0" * (3 * row["indent"]) + cells[0]
                rows.append("| " + " | ".join(cells) + " |")
            out.append("\n".join(rows))
            out.extend(b.get("notes") or [])
        elif k == "signature":
            out.append(b["closing"] + "\n\n\n" + b["name"] + "\\\n" + b["role"])
        elif k == "fields":
            out.append("\\\n".join("   ".join(f"{label}: ________" for label, _ in row) for row in b["rows"]))
        elif k == "checks":
            out.append(b["question"] + "\\\n" + "    ".join(("☒ " if on else "☐ ") + t for t, on in b["options"]))
        elif k == "rule":
            out.append("------------------------------------------------------------------------")
        elif k == "pagebreak":
            out.append("```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```")
        elif k in ("columns", "chart", "pair"):
            if k == "pair":
                out.append(to_markdown({"blocks": b["tables"]}).strip())
            continue
        else:
            raise ValueError(f"unknown block {k!r}")
    return "\n\n".join(out) + "\n"


def _soffice(src, outdir, tmp):
    profile = "file://" + os.path.join(tmp, "lo-profile")
    run = subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf",
                          "--outdir", outdir, src], capture_output=True, text=True, timeout=300)
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(src))[0] + ".pdf")
    if run.returncode != 0 or not os.path.exists(pdf):
        raise TypesetError(f"LibreOffice could not convert {src}: {run.stderr.strip()[-300:]}")
    return pdf


def make_pdf(doc, engine, out):
    """Writes the document in the engine's format and converts it to the PDF `out`."""
    with tempfile.TemporaryDirectory() as tmp:
        if engine == "chromium":
            src = os.path.join(tmp, "doc.html")
            with open(src, "w") as f:
                f.write(to_html(doc))
            chromium = shutil.which("chromium") or shutil.which("chromium-browser")
            if not chromium:
                raise TypesetError("chromium is not installed (tools/modelkit/setup installs it)")
            pdf = os.path.join(tmp, "doc.pdf")
            subprocess.run([chromium, *CHROMIUM_FLAGS, f"--user-data-dir={os.path.join(tmp, 'profile')}",
                            f"--print-to-pdf={pdf}", "file://" + src], capture_output=True, timeout=300)
            if not os.path.exists(pdf):
                raise TypesetError("chromium wrote no PDF")
        elif engine == "libreoffice":
            src = os.path.join(tmp, "doc.fodt")
            with open(src, "w") as f:
                f.write(to_fodt(doc))
            pdf = _soffice(src, tmp, tmp)
        elif engine == "pandoc":
            src = os.path.join(tmp, "doc.md")
            with open(src, "w") as f:
                f.write(to_markdown(doc))
            docx = os.path.join(tmp, "doc.docx")
            run = subprocess.run(["pandoc", "--from", "markdown", "--to", "docx", "-o", docx, src],
                                 capture_output=True, text=True, timeout=300)
            if run.returncode != 0:
                raise TypesetError(f"pandoc failed: {run.stderr.strip()[-300:]}")
            pdf = _soffice(docx, tmp, tmp)
        else:
            raise ValueError(f"unknown engine {engine!r}")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.move(pdf, out)
