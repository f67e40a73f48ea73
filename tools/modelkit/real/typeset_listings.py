"""Two more kinds of typeset document (real.typeset), in English: statistical tables and listings.

`statistics`: a statistical bulletin's tables, one to a page under a running header: a "Table N"
title with its headnote, tall column heads (long heads wrapped over two to four lines in narrow
columns, one or two spanning levels above them), stubs grouped under section rows, and numbered notes
and a source line under the table; some tables run on over the next page with their heads repeated.

`register`: a listing that fills its pages from just under the running header to just above the
running footer: a register of interests, a membership list, a trade price list or a register of
licences, its groups set apart by title bars or section rows and its heads repeated on every page.

Names, places and figures are drawn from the seed (made up here, as in real.typeset).
"""

TOWNS = ["Ashby Marsh", "Bridgeford", "Caldermoor", "Dunhollow", "Eastwick Green", "Fennington", "Hartsbury",
         "Kingsmere", "Lowbridge", "Millbrook", "Northolme", "Oxhey Vale", "Pellingham", "Quarrendon",
         "Redwater", "Stanbury", "Thornleigh", "Upper Wexcombe", "Wealdstone Cross", "Yarrowfield"]
DIVISIONS = ["Northern division", "Central division", "Southern division", "Eastern division", "Western division"]
AGENCIES = ["Caldermoor Statistical Office", "Office for Regional Statistics", "Northolme County Council",
            "Bureau of Labour and Housing Statistics", "Redwater Health Authority"]


def _year_span(w):
    return [str(w.year - k) for k in range(9, -1, -1)]


# Statistical tables: (title, headnote, head levels over the data columns, notes). Each head level is a list
# of (text, span) over the data columns only; the stub's head is added at the bottom level.
THEMES = [
    ("Labour force by {stub}, {y}", "[Persons aged 16 and over; thousands, annual averages]",
     [[("In employment", 3), ("Unemployed", 2), ("", 1), ("", 1)],
      [("Full-time employees", 1), ("Part-time employees", 1), ("Self-employed persons (1)", 1),
       ("Unemployed for less than 12 months", 1), ("Long-term unemployed (12 months or more)", 1),
       ("Economically inactive persons aged 16 to 64", 1), ("Unemployment rate (per cent of the economically active)", 1)]],
     ["(1) Includes unpaid family workers and persons on government training schemes.",
      "Note: Figures may not add to totals because of rounding."]),
    ("Households by type and number of dependent children, by {stub}, {y}", "[Thousands of households]",
     [[("Households with dependent children", 3), ("Households without dependent children", 2), ("", 1), ("", 1)],
      [("One dependent child", 1), ("Two dependent children", 1), ("Three or more dependent children", 1),
       ("One-person households", 1), ("Two or more adults without children", 1), ("All households", 1),
       ("Average household size (persons)", 1)]],
     ["Dependent children are persons under 16, or aged 16 to 18 in full-time education, living with a parent.",
      "Households resident on 30 June; communal establishments are excluded."]),
    ("Reported road casualties by severity and road user type, by {stub}", "[Numbers of casualties]",
     [[("Casualties by severity", 3), ("Casualties by road user type (2)", 4), ("", 1)],
      [("Killed or died within 30 days", 1), ("Seriously injured", 1), ("Slightly injured", 1), ("Pedestrians", 1),
       ("Pedal cyclists", 1), ("Motorcyclists and their passengers", 1), ("Car occupants and other road users", 1),
       ("All reported casualties", 1)]],
     ["(2) Road user type as recorded by the attending officer.",
      "Figures for the latest year are provisional and will be revised in the next edition."]),
    ("Pupils in schools by type of school, by {stub}, January {y}", "[Full-time and part-time pupils]",
     [[("Publicly funded schools", 3), ("Independent schools", 2), ("", 1), ("", 1)],
      [("Nursery and primary schools", 1), ("Secondary schools (3)", 1), ("Special schools and pupil referral units", 1),
       ("Day pupils", 1), ("Boarding pupils", 1), ("All pupils", 1),
       ("Pupil-teacher ratio (pupils per full-time equivalent teacher)", 1)]],
     ["(3) Includes middle schools deemed secondary and all-through schools.",
      "Part-time pupils are counted as one half."]),
    ("Permanent dwellings started and completed, by tenure and {stub}", "[Numbers of dwellings]",
     [[("Dwellings started", 3), ("Dwellings completed", 3), ("", 1)],
      [("Private enterprise", 1), ("Housing associations", 1), ("Local authorities", 1), ("Private enterprise", 1),
       ("Housing associations", 1), ("Local authorities", 1), ("Completions per 1,000 households", 1)]],
     ["Figures are for the financial year ending 31 March.",
      "Local authority figures include new build by arm's length management organisations."]),
    ("Hospital activity by {stub}, {y}", "[Thousands, except where stated]",
     [[("Admissions", 3), ("Outpatient attendances", 2), ("", 1), ("", 1)],
      [("Elective ordinary admissions", 1), ("Day case admissions", 1), ("Emergency admissions (4)", 1),
       ("First attendances", 1), ("Follow-up attendances", 1), ("Average length of stay (days)", 1),
       ("Beds available and occupied overnight (per cent)", 1)]],
     ["(4) Includes admissions through accident and emergency departments and direct referrals.",
      "Note: Activity at independent sector providers funded by the authority is included."]),
]
STUBS = {"region": "Region", "district": "District", "year": "Year", "age group": "Age group"}
AGES = ["16 to 17", "18 to 24", "25 to 34", "35 to 49", "50 to 64", "65 and over"]


def stat_rows(rng, w, stub, columns, long, run_on=False):
    """Stub rows with figures: districts grouped under division rows, years, or age groups by sex; with
    `run_on`, enough of them to run on over the next page (every quarter of the years, every division)."""
    def figures(scale):
        vals = [rng.randint(int(20 * scale), int(900 * scale)) for _ in range(columns - 1)]
        return [w.money(v, 0) for v in vals] + [f"{rng.uniform(2, 95):.1f}"]
    rows = []
    if stub == "year":
        for y in _year_span(w):
            rows.append({"cells": [y] + figures(10)})
        if run_on:
            for y in _year_span(w):
                rows += [{"cells": [f"{y} Q{q}"] + figures(3)} for q in range(1, 5)]
        elif long:
            for y in _year_span(w):
                rows.append({"cells": [f"{y} Q{rng.randint(1, 4)}"] + figures(3)})
    elif stub == "age group":
        for sex in ["Men", "Women", "All persons"]:
            rows.append({"cells": [sex] + [""] * columns, "section": True})
            rows += [{"cells": [a] + figures(2), "indent": 1} for a in AGES]
    else:
        towns = list(TOWNS)
        rng.shuffle(towns)
        groups = rng.sample(DIVISIONS, 5 if run_on else (rng.randint(4, 5) if long else rng.randint(2, 3)))
        for g in groups:
            rows.append({"cells": [g] + figures(6), "section": True})
            for _ in range(rng.randint(9, 12) if run_on else (rng.randint(5, 9) if long else rng.randint(3, 5))):
                town = towns.pop() if towns else f"{rng.choice(TOWNS)} {rng.choice(['North', 'South', 'Rural'])}"
                rows.append({"cells": [town] + figures(1), "indent": 1})
    rows.append({"cells": ["All areas" if stub in ("region", "district") else "Total"] + figures(20), "total": True})
    return rows


def statistics(rng, w, doc, run_on=False):
    """A statistical bulletin of three tables; with `run_on`, one of them runs on over the next page."""
    agency = rng.choice(AGENCIES)
    title = rng.choice(["Regional Statistics {y}", "Annual Abstract of Statistics {y}", "Statistical Bulletin {y}/{n}",
                        "Key Figures {y}"]).format(y=w.year, n=rng.randint(2, 12))
    doc["header"] = f"{agency} · {title}" if rng.random() < 0.6 else title
    doc["footer"] = rng.choice([None, f"Published {w.date()}", agency])
    doc["numbers"] = rng.choice(["page", "page-of"])
    if rng.random() < 0.35:
        doc["size"] = "A4 landscape"
    doc["margins"][0] = round(rng.uniform(1.3, 2.0), 1)
    doc["base"] = min(doc["base"], 10)
    blocks = []
    section = rng.randint(2, 9)
    themes = rng.sample(THEMES, 3)
    long_at = rng.randrange(3) if run_on or rng.random() < 0.6 else None
    for n, (name, headnote, levels, notes) in enumerate(themes, 1):
        if n > 1:
            blocks.append({"kind": "pagebreak"})
        if n == 1 and rng.random() < 0.6:
            blocks.append({"kind": "heading", "level": 1, "text": f"Section {section}: " +
                           rng.choice(["Population and households", "Labour market", "Transport", "Education",
                                       "Housing", "Health and care"])})
        stub = rng.choice(list(STUBS))
        if run_on and n - 1 == long_at:
            stub = rng.choice(["district", "year"])
        columns = sum(span for _, span in levels[-1])
        heads = [list(level) for level in levels]
        if rng.random() < 0.5:
            heads = heads[1:]   # no spanning level
        elif rng.random() < 0.35:
            heads.insert(0, [(rng.choice(["Thousands", "Number", f"{w.year - 1} to {w.year}"]), columns)])
        head = [[("", 1)] + level for level in heads[:-1]] + [[(STUBS[stub], 1)] + heads[-1]]
        long = n - 1 == long_at
        rows = stat_rows(rng, w, stub, columns, long, run_on and long)
        notes = list(notes) if rng.random() < 0.8 else notes[:1]
        notes.append(f"Source: {rng.choice(['Labour Force Survey', 'Census of Population', 'administrative records', 'Annual Survey of Hours'])}, {agency}.")
        rule = rng.choice(["grid", "rules", "rules", "zebra", "none"])
        blocks.append({"kind": "table", "caption": f"Table {section}.{n} " + name.format(stub=stub, y=w.year),
                       "units": headnote if rng.random() < 0.8 else None, "head": head, "rows": rows,
                       "align": ["l"] + ["r"] * columns, "rule": rule, "widths": [2.6] + [1] * columns,
                       "notes": notes, "head_bottom": rng.random() < 0.6, "pipe_widths": True})
        if rng.random() < 0.3:
            blocks.append({"kind": "para", "text": w.paragraph(1, 2)})
    return blocks


# Listings: (title, heads, widths, align, groups as bars or sections, a maker of one row).
INTERESTS = ["Employment and earnings", "Directorships", "Land and property", "Shareholdings",
             "Gifts, benefits and hospitality", "Visits outside the county", "Sponsorship"]
DETAILS = ["Non-executive director of {co}; unpaid.", "Payment of {amt} from {co} for a talk on regional transport; "
           "hours: 3. Payment made to a charity of my choice.", "Residential property in {town}, let from {m} {y}; "
           "rental income above the threshold.", "Shareholding in {co} (more than 15 per cent of issued share capital).",
           "Two tickets to a concert at {town} Hall, value {amt}, from {co}.", "Travel and two nights' accommodation "
           "for a conference in {town}, paid by {co}; value {amt}.", "Trustee of the {town} Almshouses Trust.",
           "Consultancy for {co} on planning matters, {amt} a month until {m} {y}.", "Member of the {town} Rotary Club."]
CATEGORIES = ["Ordinary", "Senior", "Junior", "Family", "Life", "Associate", "Honorary"]
PRODUCTS = {"Fasteners and fixings": ["Wood screws, 4 x 40 mm", "Wall plugs, brown", "Coach bolts, M8 x 100",
                                      "Nails, round wire 75 mm", "Hinge, brass 75 mm", "Anchor bolts, M10"],
            "Adhesives and sealants": ["Wood glue, 1 litre", "Silicone sealant, clear", "Grab adhesive, 290 ml",
                                       "Expanding foam, 750 ml", "Contact adhesive, 500 ml"],
            "Paints and finishes": ["Emulsion, white, 5 litres", "Gloss, brilliant white, 2.5 litres",
                                    "Wood stain, dark oak", "Masonry paint, stone", "Primer undercoat, 1 litre"],
            "Hand tools": ["Claw hammer, 16 oz", "Tenon saw, 300 mm", "Chisel set, 4 pieces", "Spirit level, 600 mm",
                           "Tape measure, 8 m", "Screwdriver set, 12 pieces"],
            "Electrical": ["Cable, twin and earth 2.5 mm, 50 m", "Socket, double switched", "LED bulb, 8 W, warm white",
                           "Junction box, 30 A", "Extension lead, 4 gang"],
            "Plumbing": ["Copper pipe, 15 mm x 3 m", "Compression elbow, 15 mm", "PTFE tape", "Basin tap, chrome",
                         "Waste trap, 40 mm"]}
LICENCES = ["Premises licence", "Club premises certificate", "Street trading consent", "Taxi vehicle licence",
            "Animal boarding licence", "Scrap metal site licence"]


def bulletin(rng, w, doc):
    """A statistical bulletin one of whose tables runs on over the next page, its heads repeated."""
    return statistics(rng, w, doc, run_on=True)


def register(rng, w, doc, kind=None):
    if w.lang == "es":
        return register_es(rng, w, doc, kind or "members")
    doc["margins"][0] = round(rng.uniform(1.1, 1.7), 1)
    doc["margins"][2] = round(rng.uniform(1.1, 1.7), 1)
    doc["base"] = min(doc["base"], 10)
    doc["numbers"] = rng.choice(["page", "page-of"])
    kind = kind or rng.choice(["interests", "members", "prices", "licences"])
    y, months = w.year, w.w["months"]
    bar = rng.random() < 0.6
    rows = []

    def group(text):
        rows.append({"cells": [text], "bar": True} if bar else {"cells": [text] + [""] * (len(align) - 1), "section": True})

    if kind == "interests":
        body = rng.choice(["Caldermoor County Council", "Northolme Borough Council", "Redwater Parish Council"])
        title = "Register of Members' Interests"
        doc["header"] = f"{body} · Register of Members' Interests · {months[rng.randrange(12)]} {y}"
        head = [[("Member", 1), ("Category of interest", 1), ("Details of interest", 1), ("Registered", 1)]]
        widths, align = [1.6, 1.6, 4.2, 1], ["l", "l", "l", "l"]
        for _ in range(rng.randint(16, 22)):
            name = f"Cllr {w.person()}"
            group(f"{name} ({rng.choice(TOWNS)} ward)")
            for _ in range(rng.randint(2, 4)):
                detail = rng.choice(DETAILS).format(co=w.company(), amt="£" + w.money(rng.randint(40, 2500), 0),
                                                    town=rng.choice(TOWNS), m=rng.choice(months), y=y)
                rows.append({"cells": [name.split(" ", 1)[1], rng.choice(INTERESTS), detail, w.short_date()]})
        intro = "Members must register any interest within 28 days of becoming aware of it. " + w.sentence()
    elif kind == "members":
        club = f"{rng.choice(TOWNS)} {rng.choice(['Rowing Club', 'Choral Society', 'Allotment Association', 'Cycling Club', 'Camera Club'])}"
        title = f"List of members, {y}"
        doc["header"] = f"{club} · Members' list {y}"
        head = [[("No.", 1), ("Name", 1), ("Address", 1), ("Joined", 1), ("Category", 1), ("Fee paid", 1)]]
        widths, align = [0.6, 2, 3.4, 1, 1, 0.9], ["r", "l", "l", "l", "l", "r"]
        number = rng.randint(1, 40)
        for letter in sorted(rng.sample("ABCDEGHKLMNPRSTW", rng.randint(9, 12))):
            group(letter)
            for _ in range(rng.randint(4, 9)):
                number += rng.randint(1, 4)
                rows.append({"cells": [str(number), f"{w.pick('first')} {letter}{rng.choice(['ash', 'ell', 'orton', 'rown', 'ailey', 'ewis', 'ardy', 'olt'])}",
                                       ", ".join(w.address()[1:]), str(rng.randint(y - 30, y)), rng.choice(CATEGORIES),
                                       w.money(rng.choice([12, 25, 40, 60, 0]), 2)]})
        intro = "Please tell the membership secretary of any change of address. " + w.sentence()
    elif kind == "prices":
        seller = w.company()
        title = f"Trade price list, {rng.choice(['spring', 'autumn'])} {y}"
        doc["header"] = f"{seller} · Trade price list {y}"
        head = [[("Code", 1), ("Description", 1), ("Pack", 1), ("Price excl. VAT", 1), ("Price incl. VAT", 1)]]
        if rng.random() < 0.5:
            head = [[("", 3), ("Price per pack (£)", 2)], [("Code", 1), ("Description", 1), ("Pack", 1),
                                                          ("Excl. VAT", 1), ("Incl. VAT", 1)]]
        widths, align = [1, 4, 1, 1.2, 1.2], ["l", "l", "r", "r", "r"]
        for g in rng.sample(list(PRODUCTS), 6):
            group(g)
            for _ in range(rng.randint(2, 3)):
                for item in rng.sample(PRODUCTS[g], rng.randint(3, len(PRODUCTS[g]))):
                    price = rng.uniform(0.8, 90)
                    rows.append({"cells": [f"{g[:2].upper()}{rng.randint(1000, 9999)}", item,
                                           rng.choice(["1", "5", "10", "25", "100", "200"]), w.money(price),
                                           w.money(price * 1.2)]})
        intro = "All prices are per pack and valid until further notice. " + w.sentence()
    else:
        council = rng.choice(["Caldermoor County Council", "Northolme Borough Council", "Kingsmere District Council"])
        title = "Public register of licences"
        doc["header"] = f"{council} · Licensing register"
        head = [[("Reference", 1), ("Licence holder", 1), ("Premises or vehicle", 1), ("Type of licence", 1),
                 ("Granted", 1), ("Expires", 1)]]
        widths, align = [1.1, 1.8, 2.6, 1.8, 1, 1], ["l", "l", "l", "l", "l", "l"]
        for town in rng.sample(TOWNS, rng.randint(6, 8)):
            group(f"{town} area")
            for _ in range(rng.randint(6, 11)):
                rows.append({"cells": [f"LIC/{y % 100}/{rng.randint(100, 9999):04d}", rng.choice([w.person(), w.company()]),
                                       ", ".join(w.address()[1:-1]) + ", " + town, rng.choice(LICENCES),
                                       w.short_date(), f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/{y + rng.randint(1, 3)}"]})
        intro = "This register is open to inspection at the council offices during normal opening hours."
    return listing_blocks(rng, doc, title, intro, {"head": head, "rows": rows, "align": align, "widths": widths},
                          ["Entries are shown as supplied and have not been verified.",
                           "Entries marked as provisional will be confirmed at the next meeting.",
                           "Prices are subject to change without notice. E. & O. E."])


def listing_blocks(rng, doc, title, intro, table, notes):
    """The listing's title (a title or a heading), its introduction and its table with a note under it."""
    blocks = []
    if rng.random() < 0.6:
        blocks.append({"kind": "title", "text": title})
    else:
        blocks.append({"kind": "heading", "level": 1, "text": title})
    if rng.random() < 0.6:
        blocks.append({"kind": "para", "text": intro})
    notes = [rng.choice(notes)] if rng.random() < 0.6 else []
    blocks.append({"kind": "table", **table, "rule": rng.choice(["grid", "rules", "zebra", "none", "zebra"]),
                   "notes": notes, "bar_colour": doc["accent"], "pipe_widths": True})
    return blocks


PRODUCTOS = {"Tornillería y fijaciones": ["Tornillo para madera 4 x 40 mm", "Taco de nailon 8 mm", "Perno de anclaje M10",
                                         "Clavo de acero 75 mm", "Bisagra de latón 75 mm"],
             "Adhesivos y selladores": ["Cola blanca, 1 kg", "Silicona neutra transparente", "Adhesivo de montaje 290 ml",
                                        "Espuma de poliuretano 750 ml", "Cola de contacto 500 ml"],
             "Pinturas": ["Pintura plástica blanca, 5 l", "Esmalte blanco brillante, 2,5 l", "Lasur roble oscuro",
                          "Pintura de fachadas, piedra", "Imprimación selladora, 1 l"],
             "Herramienta manual": ["Martillo de carpintero 450 g", "Serrucho de costilla 300 mm", "Juego de formones, 4 piezas",
                                    "Nivel de burbuja 600 mm", "Flexómetro 8 m", "Juego de destornilladores, 12 piezas"],
             "Material eléctrico": ["Cable 2,5 mm², rollo de 50 m", "Base de enchufe doble", "Bombilla LED 8 W, luz cálida",
                                    "Caja de empalmes 30 A", "Regleta de 4 tomas"],
             "Fontanería": ["Tubo de cobre 15 mm x 3 m", "Codo de compresión 15 mm", "Cinta de teflón",
                            "Grifo de lavabo cromado", "Sifón de 40 mm"]}
CATEGORIAS = ["Numerario", "Juvenil", "Familiar", "Vitalicio", "Honorario", "Colaborador"]


def register_es(rng, w, doc, kind):
    """A listing in Spanish: a club's list of members ("members") or a trade price list ("prices")."""
    doc["margins"][0] = round(rng.uniform(1.1, 1.7), 1)
    doc["margins"][2] = round(rng.uniform(1.1, 1.7), 1)
    doc["base"] = min(doc["base"], 10)
    doc["numbers"] = rng.choice(["page", "page-of"])
    y = w.year
    bar = rng.random() < 0.6
    rows = []

    def group(text, columns):
        rows.append({"cells": [text], "bar": True} if bar else {"cells": [text] + [""] * (columns - 1), "section": True})

    if kind == "members":
        club = f"{w.pick('town')} {rng.choice(['Club de Remo', 'Sociedad Coral', 'Asociación de Huertos Urbanos', 'Club Ciclista', 'Agrupación Fotográfica'])}"
        title = f"Relación de socios, {y}"
        doc["header"] = f"{club} · Relación de socios {y}"
        head = [[("N.º", 1), ("Nombre", 1), ("Domicilio", 1), ("Alta", 1), ("Categoría", 1), ("Cuota pagada", 1)]]
        widths, align = [0.6, 2, 3.4, 0.8, 1.1, 1], ["r", "l", "l", "l", "l", "r"]
        number = rng.randint(1, 40)
        for letter in sorted(rng.sample("ABCDGHLMNPRSTV", rng.randint(9, 12))):
            group(letter, len(align))
            for _ in range(rng.randint(4, 9)):
                number += rng.randint(1, 4)
                surname = letter + rng.choice(["ernández", "arcía", "ópez", "uiz", "ómez", "oreno", "astillo", "errano"])
                rows.append({"cells": [str(number), f"{surname} {w.pick('last')}, {w.pick('first')}", ", ".join(w.address()[1:]),
                                       str(rng.randint(y - 30, y)), rng.choice(CATEGORIAS),
                                       w.money(rng.choice([15, 30, 45, 60, 0]), 2)]})
        intro = "Rogamos a los socios que comuniquen a la secretaría cualquier cambio de domicilio. " + w.sentence()
    else:
        seller = w.company()
        title = f"Tarifa profesional, {rng.choice(['primavera', 'otoño'])} de {y}"
        doc["header"] = f"{seller} · Tarifa de precios {y}"
        head = [[("Código", 1), ("Descripción", 1), ("Envase", 1), ("Precio sin IVA", 1), ("Precio con IVA", 1)]]
        if rng.random() < 0.5:
            head = [[("", 3), ("Precio por envase (€)", 2)], [("Código", 1), ("Descripción", 1), ("Envase", 1),
                                                             ("Sin IVA", 1), ("Con IVA", 1)]]
        widths, align = [1, 4, 1, 1.2, 1.2], ["l", "l", "r", "r", "r"]
        for g in rng.sample(list(PRODUCTOS), 6):
            group(g, len(align))
            for _ in range(rng.randint(2, 3)):
                for item in rng.sample(PRODUCTOS[g], rng.randint(3, len(PRODUCTOS[g]))):
                    price = rng.uniform(0.8, 90)
                    rows.append({"cells": [f"{g[:2].upper()}{rng.randint(1000, 9999)}", item,
                                           rng.choice(["1", "5", "10", "25", "100", "200"]), w.money(price),
                                           w.money(price * 1.21)]})
        intro = "Todos los precios se entienden por envase y son válidos hasta nuevo aviso. " + w.sentence()
    notes = (["Los datos se publican tal como los facilitaron los socios.",
              "Las altas marcadas como provisionales se confirmarán en la próxima junta."] if kind == "members" else
             ["Precios sujetos a cambios sin previo aviso. Salvo error u omisión.",
              "Portes pagados para pedidos superiores a 300 € dentro de la península."])
    return listing_blocks(rng, doc, title, intro, {"head": head, "rows": rows, "align": align, "widths": widths}, notes)


def tradeprices(rng, w, doc):
    return register(rng, w, doc, "prices")


def licences(rng, w, doc):
    return register(rng, w, doc, "licences")
