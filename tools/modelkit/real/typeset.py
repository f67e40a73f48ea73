"""Typesets office documents for the real-page set: invoices, letters, memos, forms, reports with tables,
financial statements, price lists, minutes, timesheets, monthly summaries and sales reports with charts,
and filled-in forms, in English and Spanish, the layouts Debian's documentation lacks.

    /usr/bin/python3 -m real.typeset make [ID...]       # the manifest's typeset documents missing from the cache
    /usr/bin/python3 -m real.typeset manifest           # (re)write the typeset entries of the manifest
    /usr/bin/python3 -m real.typeset source ID OUT      # the document's HTML, FODT or Markdown, to look at

Run from tools/modelkit. Each document is made from its manifest entry alone: its kind ("document"),
language, engine and seed. The script draws names, addresses and figures at random from its own
word lists (all made up here) and the style (font, size, margins, colours, one or two columns, ruled
or unruled tables, letterhead, running header and footer with page numbers, a logo drawn as SVG) from
the seed, writes the document as HTML (laid out by headless Chromium), flat OpenDocument text (by
LibreOffice) or Markdown (pandoc to DOCX, then LibreOffice) and keeps the PDF under
$MODELKIT_REAL_CACHE/typeset/ID.pdf. Longer passages of terms come from the licences Debian ships in
/usr/share/common-licenses. The same entry gives the same document; the PDF's layout depends on the
installed fonts and converters, so labels are checked against the pages with `real.gather check`.
"""
import argparse
import json
import os
import random
import re
import sys

from .store import MANIFEST, load_manifest, source_file
from .typeset_formats import make_pdf, to_fodt, to_html, to_markdown
from .typeset_listings import bulletin, licences, register, statistics, tradeprices

SCRIPT = "tools/modelkit/real/typeset.py"

FONTS = ["Liberation Sans", "Liberation Serif", "Carlito", "Caladea", "DejaVu Sans", "Open Sans", "Roboto",
         "Nimbus Sans", "Nimbus Roman", "P052", "URW Bookman", "C059", "FreeSans", "Roboto Condensed"]
ACCENTS = ["#1f3a5f", "#7a1f1f", "#1d5b3a", "#4b2e83", "#8a4b08", "#222222", "#0b5d7a"]

WORDS = {
    "en": {
        "first": ["Alice", "Bernard", "Clara", "Daniel", "Eleanor", "Felix", "Grace", "Hugo", "Irene", "James",
                  "Karen", "Leon", "Maria", "Nathan", "Olivia", "Peter", "Rosa", "Samuel", "Teresa", "Victor"],
        "last": ["Ashworth", "Bramley", "Carver", "Dunmore", "Ellery", "Fairbanks", "Greaves", "Holloway", "Ingram",
                 "Jarvis", "Kendrick", "Lowther", "Marsden", "Norwood", "Oakley", "Pemberton", "Radcliffe", "Sutton"],
        "stem": ["Northgate", "Bluebell", "Harbour", "Kestrel", "Meridian", "Oakfield", "Riverside", "Silverline",
                 "Summit", "Westbrook", "Larkspur", "Copperfield"],
        "suffix": ["Supplies Ltd", "Consulting", "Logistics Ltd", "Office Services", "Engineering Ltd",
                   "Print & Design", "Facilities Ltd", "Trading Co."],
        "street": ["Mill Lane", "Station Road", "High Street", "Church Walk", "Market Square", "Park Avenue",
                   "Quarry Hill", "Foundry Street", "Canal Side"],
        "town": ["Ashby Marsh", "Bridgeford", "Caldermoor", "Dunhollow", "Eastwick Green", "Fennington", "Hartsbury",
                 "Kingsmere", "Lowbridge"],
        "months": ["January", "February", "March", "April", "May", "June", "July", "August", "September",
                   "October", "November", "December"],
        "role": ["Office Manager", "Finance Director", "Head of Operations", "Project Coordinator",
                 "Facilities Manager", "Managing Director", "Accounts Assistant", "HR Advisor"],
        "items": [("Office chair, ergonomic", 189.0), ("A4 copier paper, box of 5 reams", 24.5),
                  ("Toner cartridge, black", 72.0), ("Consulting services (hours)", 95.0),
                  ("Network cabling installation", 420.0), ("Annual software maintenance", 1150.0),
                  ("Desk lamp, LED", 38.9), ("Filing cabinet, 4 drawers", 214.0), ("Delivery and handling", 18.0),
                  ("Training session, half day", 380.0), ("Whiteboard markers, pack of 12", 9.6),
                  ("Laptop docking station", 149.0), ("Meeting room booking (days)", 160.0),
                  ("Printed brochures, 500 copies", 265.0), ("Archive boxes, pack of 10", 21.0)],
        "regions": ["North", "South", "East", "West", "Central", "Coastal", "Highlands", "Metropolitan"],
        "depts": ["Administration", "Sales", "Marketing", "Operations", "Finance", "Human Resources",
                  "Information Technology", "Customer Service", "Facilities", "Legal"],
        "sites": ["Head office", "Bridgeford depot", "Caldermoor plant", "Eastwick store", "Kingsmere office",
                  "Lowbridge warehouse"],
        "status": ["Done", "On track", "At risk", "Delayed", "Not started"],
        "headings": ["Summary", "Background", "Results", "Costs", "Staffing", "Outlook", "Recommendations",
                     "Next steps", "Risks", "Scope of work", "Method", "Findings"],
        "reports": ["Quarterly operations report", "Annual facilities review", "Budget proposal {y}",
                    "Staff survey results", "Project status report", "Procurement review {y}"],
        "sentences": [
            "The {dept} team completed the move to the new premises in {month} without interrupting service.",
            "Costs for the period were {pct}% below the budget agreed in {month}, mainly because of lower energy prices.",
            "We expect the new ordering process to shorten delivery times by about {n} working days.",
            "{person} will present the revised schedule at the next meeting of the steering group.",
            "Please return the signed copy by {date} so that we can confirm the booking.",
            "The figures below compare the current year with the previous one and with the budget.",
            "Three suppliers were invited to tender; two submitted complete offers before the deadline.",
            "Customer complaints fell for the third quarter in a row, to {n} cases in {month}.",
            "The maintenance contract for the {site} ends on {date} and will be renewed for two years.",
            "Staff turnover remained low, although two posts in {dept} are still vacant.",
            "All amounts are stated in {currency} and exclude value added tax unless shown otherwise.",
            "The working group met {n} times and consulted the heads of every department.",
            "We recommend keeping a reserve of {pct}% of the annual budget for unforeseen repairs.",
            "A detailed breakdown by site is attached to this report as an appendix.",
            "Training sessions on the new accounting system are planned for {month}.",
            "Thank you for your order of {date}, which we have now dispatched in full.",
            "Our records show that invoice {ref} remains unpaid after the agreed term of 30 days.",
            "The lease of the {site} includes cleaning, security and the upkeep of the car park.",
            "Any questions about this statement should be sent to the accounts department.",
            "The board approved the proposal subject to a review of the costs after six months.",
            "Sales in the {region} region grew by {pct}% on the same period last year.",
            "Energy use per square metre has fallen steadily since the new heating system was installed.",
            "The survey was answered by {n} employees, a response rate of {pct}%.",
            "Delivery is free of charge for orders above {amount} within the usual delivery area.",
            "We would be grateful if you could confirm the new address for all future correspondence.",
            "The next review of this plan is due in {month}, when the results of the pilot are known.",
        ],
        "list": ["Confirm the delivery address and the contact person on site.",
                 "Send the signed order form to the purchasing office.",
                 "Book the meeting room for the training sessions.",
                 "Update the inventory after each delivery.",
                 "Agree the cleaning schedule with the new contractor.",
                 "Review the insurance cover of the vehicles.",
                 "Archive the paper records of the previous year.",
                 "Check the fire exits and the signs on every floor."],
        "t": {"invoice": "Invoice", "invoice_no": "Invoice number", "date": "Date", "due": "Due date",
              "customer": "Customer number", "bill": "Bill to", "ship": "Ship to", "desc": "Description",
              "qty": "Qty", "unit": "Unit price", "amount": "Amount", "subtotal": "Subtotal", "vat": "VAT {v}%",
              "total": "Total", "total_due": "Total due", "terms": "Payment terms",
              "terms_text": "Payment within 30 days of the invoice date by bank transfer. Please quote the invoice number with your payment.",
              "bank": "Bank", "iban": "Account", "page": "Page", "of": "of", "memo": "MEMORANDUM",
              "to": "To:", "from": "From:", "cc": "Copy:", "subject": "Subject:", "re": "Subject: ",
              "dear": "Dear {name},", "closing": "Yours sincerely,", "enc": "Enclosures: {n}",
              "our_ref": "Our reference", "your_ref": "Your reference", "region": "Region", "dept": "Department",
              "budget": "Budget", "actual": "Actual", "variance": "Variance", "site": "Site", "fulltime": "Full-time",
              "parttime": "Part-time", "men": "Men", "women": "Women", "milestone": "Milestone", "owner": "Owner",
              "status": "Status", "table": "Table", "source": "Source: internal records, {month} {y}.",
              "note_est": "Figures for {y} are estimates.", "units": "(in thousands of {currency})",
              "income": "Statement of profit or loss", "balance": "Statement of financial position",
              "cash": "Statement of cash flows", "year_ended": "For the year ended 31 December {y}",
              "as_at": "As at 31 December {y}", "note": "Note", "confidential": "Confidential",
              "pricelist": "Price list {y}", "code": "Code", "item": "Item", "unit_word": "Unit", "price": "Price",
              "form_title": ["Expense claim form", "Leave request form", "Change of personal details",
                             "Room booking request"],
              "form_intro": "Please complete this form in capital letters and return it to the office named below. Incomplete forms cannot be processed.",
              "fields": [["Surname", "First name", "Staff number"], ["Department", "Position"],
                         ["Address"], ["Telephone", "E-mail"], ["Start date", "End date", "Number of days"]],
              "checks": [("Type of request", ["Annual leave", "Unpaid leave", "Training", "Other"]),
                         ("Payment method", ["Bank transfer", "Cheque", "Petty cash"]),
                         ("Has your manager approved this request?", ["Yes", "No"])],
              "form_lines": ["Date", "Description", "Cost centre", "Amount"],
              "sign": [["Signature of employee", "Date"], ["Approved by", "Date"]],
              "office_use": "For office use only", "currency": "euros", "cur": "EUR",
              "terms_head": "General terms"},
    },
    "es": {
        "first": ["Ana", "Carlos", "Lucía", "Javier", "Marta", "Pablo", "Elena", "Sergio", "Isabel", "Andrés",
                  "Carmen", "Diego", "Rocío", "Tomás", "Beatriz", "Gonzalo"],
        "last": ["García", "Moreno", "Navarro", "Ortega", "Ruiz", "Serrano", "Vidal", "Prieto", "Castillo",
                 "Herrera", "Montero", "Cabrera", "Iglesias", "Lozano"],
        "stem": ["Alameda", "Cierzo", "Levante", "Montejo", "Olivar", "Robledal", "Torreblanca", "Almenara",
                 "Peñalta", "Rocamar"],
        "suffix": ["Suministros S.L.", "Consultores S.A.", "Logística S.L.", "Servicios de Oficina S.L.",
                   "Ingeniería S.L.", "Artes Gráficas S.L."],
        "street": ["Calle Mayor", "Avenida de la Constitución", "Plaza del Carmen", "Calle del Olmo",
                   "Paseo de la Estación", "Calle de los Tintes", "Ronda Norte"],
        "town": ["Villanueva del Prado", "San Esteban de Ribera", "Torrealba", "Fuentehonda", "Castrillo del Monte",
                 "Navalosa", "Puerto Albar"],
        "months": ["enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
                   "octubre", "noviembre", "diciembre"],
        "role": ["Jefa de Administración", "Director Financiero", "Responsable de Operaciones",
                 "Coordinadora de Proyectos", "Director General", "Técnico de Recursos Humanos"],
        "items": [("Silla de oficina ergonómica", 189.0), ("Papel A4, caja de 5 paquetes", 24.5),
                  ("Cartucho de tóner negro", 72.0), ("Servicios de consultoría (horas)", 95.0),
                  ("Instalación de cableado de red", 420.0), ("Mantenimiento anual de software", 1150.0),
                  ("Lámpara de escritorio LED", 38.9), ("Archivador de 4 cajones", 214.0), ("Transporte y embalaje", 18.0),
                  ("Curso de formación, media jornada", 380.0), ("Rotuladores de pizarra, 12 uds.", 9.6),
                  ("Base de conexión para portátil", 149.0), ("Folletos impresos, 500 ejemplares", 265.0)],
        "regions": ["Norte", "Sur", "Este", "Oeste", "Centro", "Litoral", "Islas", "Área metropolitana"],
        "depts": ["Administración", "Ventas", "Marketing", "Operaciones", "Finanzas", "Recursos Humanos",
                  "Informática", "Atención al cliente", "Mantenimiento", "Asesoría jurídica"],
        "sites": ["Sede central", "Almacén de Torrealba", "Planta de Navalosa", "Tienda de Fuentehonda",
                  "Oficina de Puerto Albar"],
        "status": ["Terminado", "En plazo", "En riesgo", "Retrasado", "Sin empezar"],
        "headings": ["Resumen", "Antecedentes", "Resultados", "Costes", "Personal", "Perspectivas",
                     "Recomendaciones", "Próximos pasos", "Riesgos", "Alcance del trabajo", "Conclusiones"],
        "reports": ["Informe trimestral de actividad", "Memoria anual de instalaciones", "Propuesta de presupuesto {y}",
                    "Resultados de la encuesta de personal", "Informe de seguimiento del proyecto"],
        "sentences": [
            "El departamento de {dept} terminó el traslado a las nuevas oficinas en {month} sin interrumpir el servicio.",
            "Los gastos del periodo fueron un {pct} % inferiores al presupuesto aprobado en {month}.",
            "Esperamos que el nuevo procedimiento de pedidos reduzca los plazos de entrega en unos {n} días hábiles.",
            "{person} presentará el calendario revisado en la próxima reunión del comité de dirección.",
            "Le rogamos que nos devuelva la copia firmada antes del {date} para confirmar la reserva.",
            "Las cifras siguientes comparan el ejercicio actual con el anterior y con el presupuesto.",
            "Se invitó a tres proveedores a presentar oferta; dos la entregaron completa dentro del plazo.",
            "Las reclamaciones de clientes bajaron por tercer trimestre consecutivo, hasta {n} casos en {month}.",
            "El contrato de mantenimiento de la {site} vence el {date} y se renovará por dos años.",
            "La rotación de la plantilla siguió siendo baja, aunque quedan dos puestos vacantes en {dept}.",
            "Todos los importes se expresan en euros y no incluyen el IVA salvo que se indique lo contrario.",
            "El grupo de trabajo se reunió {n} veces y consultó a los responsables de cada departamento.",
            "Recomendamos mantener una reserva del {pct} % del presupuesto anual para reparaciones imprevistas.",
            "Se adjunta a este informe un desglose detallado por centro de trabajo.",
            "Las sesiones de formación sobre el nuevo programa de contabilidad están previstas para {month}.",
            "Le agradecemos su pedido del {date}, que ya hemos enviado en su totalidad.",
            "Según nuestros registros, la factura {ref} sigue pendiente de pago tras el plazo acordado de 30 días.",
            "Las ventas en la zona {region} crecieron un {pct} % respecto al mismo periodo del año anterior.",
            "El consumo de energía por metro cuadrado ha bajado desde la instalación de la nueva calefacción.",
            "Respondieron a la encuesta {n} empleados, lo que supone una participación del {pct} %.",
            "El envío es gratuito para pedidos superiores a {amount} dentro de la zona habitual de reparto.",
            "La próxima revisión de este plan está prevista para {month}, cuando se conozcan los resultados.",
        ],
        "list": ["Confirmar la dirección de entrega y la persona de contacto.",
                 "Enviar la hoja de pedido firmada al departamento de compras.",
                 "Reservar la sala de reuniones para las sesiones de formación.",
                 "Actualizar el inventario después de cada entrega.",
                 "Acordar el calendario de limpieza con la nueva empresa.",
                 "Revisar el seguro de los vehículos.",
                 "Archivar la documentación en papel del ejercicio anterior."],
        "t": {"invoice": "Factura", "invoice_no": "Número de factura", "date": "Fecha", "due": "Vencimiento",
              "customer": "N.º de cliente", "bill": "Facturar a", "ship": "Enviar a", "desc": "Concepto",
              "qty": "Cant.", "unit": "Precio unitario", "amount": "Importe", "subtotal": "Base imponible",
              "vat": "IVA {v} %", "total": "Total", "total_due": "Total a pagar", "terms": "Forma de pago",
              "terms_text": "Transferencia bancaria a 30 días de la fecha de factura. Indique el número de factura en el concepto.",
              "bank": "Banco", "iban": "Cuenta", "page": "Página", "of": "de", "memo": "MEMORÁNDUM",
              "to": "Para:", "from": "De:", "cc": "Copia:", "subject": "Asunto:", "re": "Asunto: ",
              "dear": "Estimado/a {name}:", "closing": "Atentamente,", "enc": "Anexos: {n}",
              "our_ref": "Nuestra referencia", "your_ref": "Su referencia", "region": "Zona", "dept": "Departamento",
              "budget": "Presupuesto", "actual": "Real", "variance": "Desviación", "site": "Centro",
              "fulltime": "Jornada completa", "parttime": "Jornada parcial", "men": "Hombres", "women": "Mujeres",
              "milestone": "Hito", "owner": "Responsable", "status": "Estado", "table": "Tabla",
              "source": "Fuente: registros internos, {month} de {y}.", "note_est": "Las cifras de {y} son estimaciones.",
              "units": "(en miles de euros)", "income": "Cuenta de pérdidas y ganancias",
              "balance": "Balance de situación", "cash": "Estado de flujos de efectivo",
              "year_ended": "Ejercicio terminado el 31 de diciembre de {y}", "as_at": "A 31 de diciembre de {y}",
              "note": "Nota", "confidential": "Confidencial", "pricelist": "Tarifa de precios {y}", "code": "Código",
              "item": "Artículo", "unit_word": "Unidad", "price": "Precio",
              "form_title": ["Solicitud de reembolso de gastos", "Solicitud de vacaciones", "Cambio de datos personales"],
              "form_intro": "Rellene este formulario en letras mayúsculas y entréguelo en la oficina indicada. No se tramitarán los formularios incompletos.",
              "fields": [["Apellidos", "Nombre", "N.º de empleado"], ["Departamento", "Puesto"], ["Domicilio"],
                         ["Teléfono", "Correo electrónico"], ["Fecha de inicio", "Fecha de fin", "N.º de días"]],
              "checks": [("Tipo de solicitud", ["Vacaciones", "Permiso sin sueldo", "Formación", "Otros"]),
                         ("Forma de pago", ["Transferencia", "Cheque", "Caja"]),
                         ("¿Ha aprobado la solicitud su responsable?", ["Sí", "No"])],
              "form_lines": ["Fecha", "Concepto", "Centro de coste", "Importe"],
              "sign": [["Firma del empleado", "Fecha"], ["Aprobado por", "Fecha"]],
              "office_use": "A rellenar por la oficina", "currency": "euros", "cur": "EUR",
              "terms_head": "Condiciones generales"},
    },
}

# Account lines of the statements: (label, depth, kind) with kind "section", "line" or "total".
INCOME = {
    "en": [("Revenue", 0, "section"), ("Product sales", 1, "line"), ("Services", 1, "line"), ("Licences", 1, "line"),
           ("Total revenue", 0, "total"), ("Cost of sales", 0, "section"), ("Materials", 1, "line"),
           ("Direct staff costs", 1, "line"), ("Total cost of sales", 0, "total"), ("Gross profit", 0, "total"),
           ("Operating expenses", 0, "section"), ("Selling and distribution", 1, "line"),
           ("Administrative expenses", 1, "line"), ("Research and development", 1, "line"),
           ("Depreciation", 1, "line"), ("Total operating expenses", 0, "total"), ("Operating profit", 0, "total"),
           ("Finance income", 1, "line"), ("Finance costs", 1, "line"), ("Profit before tax", 0, "total"),
           ("Income tax", 1, "line"), ("Profit for the year", 0, "total")],
    "es": [("Ingresos", 0, "section"), ("Venta de productos", 1, "line"), ("Prestación de servicios", 1, "line"),
           ("Licencias", 1, "line"), ("Total ingresos", 0, "total"), ("Coste de las ventas", 0, "section"),
           ("Materiales", 1, "line"), ("Gastos de personal directo", 1, "line"), ("Total coste de las ventas", 0, "total"),
           ("Margen bruto", 0, "total"), ("Gastos de explotación", 0, "section"), ("Gastos comerciales", 1, "line"),
           ("Gastos de administración", 1, "line"), ("Investigación y desarrollo", 1, "line"),
           ("Amortizaciones", 1, "line"), ("Total gastos de explotación", 0, "total"),
           ("Resultado de explotación", 0, "total"), ("Ingresos financieros", 1, "line"),
           ("Gastos financieros", 1, "line"), ("Resultado antes de impuestos", 0, "total"),
           ("Impuesto sobre beneficios", 1, "line"), ("Resultado del ejercicio", 0, "total")],
}
BALANCE = {
    "en": [("Assets", 0, "section"), ("Non-current assets", 1, "section"), ("Property, plant and equipment", 2, "line"),
           ("Intangible assets", 2, "line"), ("Long-term investments", 2, "line"), ("Current assets", 1, "section"),
           ("Inventories", 2, "line"), ("Trade receivables", 2, "line"), ("Cash and cash equivalents", 2, "line"),
           ("Total assets", 0, "total"), ("Equity and liabilities", 0, "section"), ("Equity", 1, "section"),
           ("Share capital", 2, "line"), ("Retained earnings", 2, "line"), ("Liabilities", 1, "section"),
           ("Bank loans", 2, "line"), ("Trade payables", 2, "line"), ("Tax payable", 2, "line"),
           ("Total equity and liabilities", 0, "total")],
    "es": [("Activo", 0, "section"), ("Activo no corriente", 1, "section"), ("Inmovilizado material", 2, "line"),
           ("Inmovilizado intangible", 2, "line"), ("Inversiones a largo plazo", 2, "line"),
           ("Activo corriente", 1, "section"), ("Existencias", 2, "line"), ("Deudores comerciales", 2, "line"),
           ("Efectivo y equivalentes", 2, "line"), ("Total activo", 0, "total"), ("Patrimonio neto y pasivo", 0, "section"),
           ("Patrimonio neto", 1, "section"), ("Capital social", 2, "line"), ("Reservas", 2, "line"),
           ("Pasivo", 1, "section"), ("Deudas con entidades de crédito", 2, "line"), ("Acreedores comerciales", 2, "line"),
           ("Pasivo por impuestos", 2, "line"), ("Total patrimonio neto y pasivo", 0, "total")],
}

LICENCES = ["Apache-2.0", "MPL-2.0"]


class Words:
    """Made-up names, places and figures drawn from the seed."""

    def __init__(self, rng, lang):
        self.rng, self.lang, self.w = rng, lang, WORDS[lang]
        self.t = self.w["t"]
        self.year = rng.choice([2024, 2025, 2026])

    def pick(self, key):
        return self.rng.choice(self.w[key])

    def person(self):
        return f"{self.pick('first')} {self.pick('last')}"

    def company(self):
        return f"{self.pick('stem')} {self.pick('suffix')}"

    def date(self):
        d, m = self.rng.randint(1, 28), self.rng.randint(1, 12)
        if self.lang == "es":
            return f"{d} de {self.w['months'][m - 1]} de {self.year}"
        return f"{d} {self.w['months'][m - 1]} {self.year}"

    def short_date(self):
        return f"{self.rng.randint(1, 28):02d}/{self.rng.randint(1, 12):02d}/{self.year}"

    def address(self, name=None):
        rows = [name or self.company(), f"{self.pick('street')} {self.rng.randint(1, 140)}" if self.lang == "es"
                else f"{self.rng.randint(1, 140)} {self.pick('street')}"]
        if self.lang == "es":
            rows.append(f"{self.rng.randint(10, 52):02d}{self.rng.randint(0, 999):03d} {self.pick('town')}")
        else:
            rows.append(f"{self.pick('town')} {self.rng.choice('ABDHKLMNRST')}{self.rng.choice('ABDHKLMNRST')}"
                        f"{self.rng.randint(1, 29)} {self.rng.randint(1, 9)}{self.rng.choice('ABDEFGHJ')}{self.rng.choice('LNPQRSTUWXYZ')}")
        return rows

    def money(self, value, decimals=2):
        text = f"{abs(value):,.{decimals}f}"
        if self.lang == "es":
            text = text.replace(",", " ").replace(".", ",").replace(" ", ".")
        return f"({text})" if value < 0 else text

    def ref(self):
        return f"{self.rng.choice(['INV', 'FAC', 'PO', 'REF'])}-{self.year}-{self.rng.randint(100, 9999):04d}"

    def sentence(self):
        s = self.pick("sentences")
        return s.format(dept=self.pick("depts"), month=self.pick("months"), pct=self.rng.randint(2, 38),
                        n=self.rng.randint(3, 60), person=self.person(), date=self.date(), site=self.site(), currency=self.t["currency"], ref=self.ref(),
                        region=self.pick("regions"), amount=self.money(self.rng.choice([50, 100, 150, 250])) + " €")

    def site(self):
        name = self.pick("sites")
        return name[0].lower() + name[1:]

    def paragraph(self, low=3, high=6):
        return " ".join(self.sentence() for _ in range(self.rng.randint(low, high)))


def logo(rng, accent):
    """A small logo: a few shapes in the accent colour."""
    shapes = []
    kind = rng.randrange(3)
    if kind == 0:
        shapes.append(f"<circle cx='30' cy='30' r='26' fill='{accent}'/><rect x='18' y='18' width='24' height='24' fill='#fff'/>")
    elif kind == 1:
        shapes.append(f"<polygon points='30,4 56,52 4,52' fill='{accent}'/><circle cx='30' cy='36' r='9' fill='#fff'/>")
    else:
        shapes.append(f"<rect x='4' y='4' width='52' height='52' rx='10' fill='{accent}'/>"
                      f"<path d='M14 44 L30 14 L46 44' stroke='#fff' stroke-width='6' fill='none'/>")
    return ("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='60' viewBox='0 0 60 60'>" + "".join(shapes) +
            "</svg>")


def scribble(rng):
    """A signature drawn as a pen stroke."""
    x, points = 6, []
    while x < 150:
        points.append(f"{x},{rng.randint(8, 40)}")
        x += rng.randint(6, 16)
    return ("<svg xmlns='http://www.w3.org/2000/svg' width='160' height='48' viewBox='0 0 160 48'>"
            f"<polyline points='{' '.join(points)}' fill='none' stroke='#1a2a6c' stroke-width='1.6'/></svg>")


def licence_paragraphs(rng, count):
    """Whole paragraphs of one of Debian's licence texts, as the terms of a contract or invoice."""
    with open(os.path.join("/usr/share/common-licenses", rng.choice(LICENCES))) as f:
        text = f.read()
    paras = [re.sub(r"\s+", " ", p).strip() for p in re.split(r"\n\s*\n", text)]
    paras = [p for p in paras if 200 <= len(p) <= 900 and not p.isupper() and "<" not in p]
    start = rng.randrange(max(1, len(paras) - count))
    return paras[start:start + count]


def style(rng, lang, two_columns=False):
    size = rng.choice(["A4", "A4", "Letter"]) if lang == "en" else "A4"
    return {"lang": lang, "size": size, "font": rng.choice(FONTS), "base": rng.choice([9.5, 10, 10.5, 11, 11.5]),
            "leading": rng.choice([1.25, 1.3, 1.4]), "accent": rng.choice(ACCENTS),
            "align": rng.choice(["left", "justify"]), "margins": [round(rng.uniform(1.6, 2.8), 1) for _ in range(4)],
            "header": None, "header_at": rng.choice(["left", "right", "center"]), "footer": None, "numbers": None,
            "first_plain": False, "page_word": WORDS[lang]["t"]["page"], "of_word": WORDS[lang]["t"]["of"],
            "two_columns": two_columns}


def letterhead(rng, w, name):
    return {"kind": "letterhead", "name": name, "logo": logo(rng, rng.choice(ACCENTS)),
            "align": rng.choice(["", "", "right"]),
            "lines": [", ".join(w.address(name)[1:]), f"Tel. +{rng.randint(30, 49)} {rng.randint(100, 999)} "
                      f"{rng.randint(100, 999)} {rng.randint(100, 999)}  ·  info@{name.split()[0].lower()}.example"]}


def ruling(rng):
    return rng.choice(["grid", "rules", "rules", "none", "zebra"])


def invoice(rng, w, doc):
    t = w.t
    seller = w.company()
    doc["footer"] = f"{seller} · {t['bank']}: {w.pick('stem')} Bank · {t['iban']}: " \
                    f"{'ES' if w.lang == 'es' else 'GB'}{rng.randint(10, 99)} {rng.randint(1000, 9999)} {rng.randint(1000, 9999)} {rng.randint(1000, 9999)}"
    doc["numbers"] = rng.choice(["page-of", None])
    blocks = [letterhead(rng, w, seller), {"kind": "title", "text": t["invoice"]},
              {"kind": "kv", "pairs": [(t["invoice_no"], w.ref()), (t["date"], w.date()), (t["due"], w.date()),
                                       (t["customer"], str(rng.randint(10000, 99999)))]}]
    buyer = w.address()
    blocks.append({"kind": "addresses", "blocks": [[t["bill"]] + buyer, [t["ship"]] + (buyer if rng.random() < 0.5 else w.address())]}
                  if rng.random() < 0.6 else {"kind": "lines", "lines": [t["bill"]] + buyer, "bold_first": True})
    items = rng.sample(w.w["items"], rng.randint(4, min(12, len(w.w["items"]))))
    rows, subtotal = [], 0.0
    for desc, price in items:
        qty = rng.choice([1, 1, 2, 3, 4, 5, 10, 12, 20])
        amount = qty * price
        subtotal += amount
        rows.append({"cells": [desc, str(qty), w.money(price), w.money(amount)]})
    vat = rng.choice([20, 21, 10])
    tax = round(subtotal * vat / 100, 2)
    rows += [{"cells": [t["subtotal"], "", "", w.money(subtotal)], "total": True},
             {"cells": [t["vat"].format(v=vat), "", "", w.money(tax)]},
             {"cells": [t["total_due"], "", "", w.money(subtotal + tax) + " €"], "total": True}]
    blocks.append({"kind": "table", "head": [[(t["desc"], 1), (t["qty"], 1), (t["unit"], 1), (t["amount"], 1)]],
                   "rows": rows, "align": ["l", "r", "r", "r"], "rule": ruling(rng), "widths": [5, 1, 1.6, 1.6]})
    blocks.append({"kind": "para", "lead": t["terms"] + ":", "text": t["terms_text"]})
    if rng.random() < 0.5:
        blocks.append({"kind": "para", "text": w.sentence() + " " + w.sentence()})
    if rng.random() < 0.35:
        blocks += [{"kind": "heading", "level": 2, "text": t["terms_head"]}] + \
                  [{"kind": "para", "text": p} for p in licence_paragraphs(rng, rng.randint(2, 4))]
    return blocks


def letter(rng, w, doc):
    t = w.t
    sender, person = w.company(), w.person()
    doc["first_plain"] = True
    if rng.random() < 0.5:
        doc["header"] = sender
        doc["numbers"] = "page"
    blocks = [letterhead(rng, w, sender)]
    recipient = w.address(w.person())
    recipient.insert(1, w.company())
    blocks.append({"kind": "lines", "lines": [w.date()], "right": rng.random() < 0.5})
    blocks.append({"kind": "lines", "lines": recipient})
    if rng.random() < 0.5:
        blocks.append({"kind": "kv", "pairs": [(t["our_ref"], w.ref()), (t["your_ref"], w.ref())]})
    blocks.append({"kind": "lines", "lines": [t["re"] + w.sentence().rstrip(".")], "bold_first": True})
    blocks.append({"kind": "para", "text": t["dear"].format(name=recipient[0])})
    for _ in range(rng.randint(3, 7)):
        blocks.append({"kind": "para", "text": w.paragraph(2, 5)})
    if rng.random() < 0.4:
        blocks.insert(len(blocks) - 1, {"kind": "list", "ordered": rng.random() < 0.4,
                                         "items": rng.sample(w.w["list"], rng.randint(3, 5))})
    blocks.append({"kind": "signature", "closing": t["closing"], "name": person, "role": w.pick("role"),
                   "scribble": scribble(rng)})
    if rng.random() < 0.5:
        blocks.append({"kind": "para", "text": t["enc"].format(n=rng.randint(1, 3))})
    return blocks


def memo(rng, w, doc):
    t = w.t
    doc["footer"] = t["confidential"] if rng.random() < 0.5 else None
    doc["numbers"] = rng.choice(["page", "page-of"])
    blocks = []
    if rng.random() < 0.5:
        blocks.append(letterhead(rng, w, w.company()))
    blocks.append({"kind": "title", "text": t["memo"]})
    blocks.append({"kind": "kv", "pairs": [(t["to"], f"{w.person()}, {w.pick('role')}"), (t["from"], w.person()),
                                           (t["cc"], f"{w.person()}; {w.person()}"), (t["date"] + ":", w.date()),
                                           (t["subject"], w.sentence().rstrip("."))]})
    blocks.append({"kind": "rule"})
    for head in rng.sample(w.w["headings"], rng.randint(2, 4)):
        if rng.random() < 0.7:
            blocks.append({"kind": "heading", "level": 2, "text": head})
        for _ in range(rng.randint(1, 3)):
            blocks.append({"kind": "para", "text": w.paragraph()})
        if rng.random() < 0.35:
            blocks.append({"kind": "list", "ordered": rng.random() < 0.5, "items": rng.sample(w.w["list"], rng.randint(2, 5))})
        if rng.random() < 0.3:
            blocks.append(small_table(rng, w, None))
    return blocks


def small_table(rng, w, number):
    """One of the report's tables, captioned "Table N." when `number` is given."""
    t = w.t
    kind = rng.randrange(5)
    rule = ruling(rng)
    cap = None
    if kind == 0:
        regions = rng.sample(w.w["regions"], rng.randint(4, 7))
        quarters = ["Q1", "Q2", "Q3", "Q4"] if w.lang == "en" else ["1.er trim.", "2.º trim.", "3.er trim.", "4.º trim."]
        rows, sums = [], [0] * 5
        for r in regions:
            vals = [rng.randint(120, 2400) for _ in range(4)]
            vals.append(sum(vals))
            sums = [a + b for a, b in zip(sums, vals)]
            rows.append({"cells": [r] + [w.money(v, 0) for v in vals]})
        rows.append({"cells": [t["total"]] + [w.money(v, 0) for v in sums], "total": True})
        head = [[(t["region"], 1)] + [(q, 1) for q in quarters] + [(t["total"], 1)]]
        align = ["l"] + ["r"] * 5
        cap = "sales"
    elif kind == 1:
        rows, tb, ta = [], 0, 0
        for d in rng.sample(w.w["depts"], rng.randint(4, 8)):
            b = rng.randint(40, 900) * 1000
            a = int(b * rng.uniform(0.82, 1.15))
            tb, ta = tb + b, ta + a
            rows.append({"cells": [d, w.money(b, 0), w.money(a, 0), w.money(a - b, 0), f"{100 * (a - b) / b:.1f}"]})
        rows.append({"cells": [t["total"], w.money(tb, 0), w.money(ta, 0), w.money(ta - tb, 0), f"{100 * (ta - tb) / tb:.1f}"],
                     "total": True})
        head = [[(t["dept"], 1), (t["budget"], 1), (t["actual"], 1), (t["variance"], 1), ("%", 1)]]
        align = ["l", "r", "r", "r", "r"]
        cap = "budget"
    elif kind == 2:
        rows, sums = [], [0] * 5
        for s in rng.sample(w.w["sites"], rng.randint(3, 5)):
            vals = [rng.randint(2, 140) for _ in range(4)]
            vals.append(sum(vals))
            sums = [a + b for a, b in zip(sums, vals)]
            rows.append({"cells": [s] + [str(v) for v in vals]})
        rows.append({"cells": [t["total"]] + [str(v) for v in sums], "total": True})
        head = [[("", 1), (t["fulltime"], 2), (t["parttime"], 2), ("", 1)],
                [(t["site"], 1), (t["men"], 1), (t["women"], 1), (t["men"], 1), (t["women"], 1), (t["total"], 1)]]
        align = ["l", "r", "r", "r", "r", "r"]
        cap = "staff"
    elif kind == 3:
        rows = []
        for item in rng.sample(w.w["list"], rng.randint(4, 6)):
            rows.append({"cells": [item.rstrip("."), w.person(), w.short_date(), w.pick("status")]})
        head = [[(t["milestone"], 1), (t["owner"], 1), (t["date"], 1), (t["status"], 1)]]
        align = ["l", "l", "l", "l"]
        cap = "plan"
    else:
        rows = []
        for r in rng.sample(w.w["regions"], rng.randint(4, 6)):
            vals = [rng.randint(50, 900) for _ in range(3)]
            rows.append({"cells": [r] + [w.money(v / 10, 1) for v in vals] + [w.money(sum(vals) / 30, 1)]})
        head = [[(t["region"], 1), (str(w.year - 2), 1), (str(w.year - 1), 1), (str(w.year), 1),
                 ("Media" if w.lang == "es" else "Mean", 1)]]
        align = ["l", "r", "r", "r", "r"]
        cap = "index"
    titles = {"en": {"sales": "Sales by region and quarter", "budget": "Expenditure by department against budget",
                     "staff": "Staff by site and type of contract", "plan": "Milestones of the work plan",
                     "index": "Orders per thousand customers by region"},
              "es": {"sales": "Ventas por zona y trimestre", "budget": "Gasto por departamento frente al presupuesto",
                     "staff": "Plantilla por centro y tipo de jornada", "plan": "Hitos del plan de trabajo",
                     "index": "Pedidos por cada mil clientes por zona"}}[w.lang]
    caption = f"{t['table']} {number}. {titles[cap]}" if number else None
    notes = []
    if rng.random() < 0.5:
        notes.append(t["source"].format(month=w.pick("months"), y=w.year))
    if rng.random() < 0.3:
        notes.append(t["note_est"].format(y=w.year))
    return {"kind": "table", "head": head, "rows": rows, "align": align, "rule": rule, "caption": caption,
            "units": t["units"].format(currency=t["currency"]) if cap in ("sales", "budget") and rng.random() < 0.5 else None,
            "notes": notes}


def report(rng, w, doc):
    t = w.t
    company = w.company()
    title = w.pick("reports").format(y=w.year)
    doc["header"] = f"{company} · {title}" if rng.random() < 0.7 else title
    doc["numbers"] = rng.choice(["page", "page-of"])
    doc["first_plain"] = rng.random() < 0.5
    blocks = []
    if rng.random() < 0.4:
        blocks.append(letterhead(rng, w, company))
    blocks.append({"kind": "title", "text": title})
    blocks.append({"kind": "lines", "lines": [f"{w.person()}, {w.pick('role')}", w.date()]})
    if doc["two_columns"]:
        blocks.append({"kind": "columns", "count": 2})
    number = 0
    heads = rng.sample(w.w["headings"], rng.randint(4, 6))
    for i, head in enumerate(heads):
        blocks.append({"kind": "heading", "level": 1, "text": f"{i + 1}. {head}" if rng.random() < 0.5 else head})
        for _ in range(rng.randint(1, 3)):
            blocks.append({"kind": "para", "text": w.paragraph()})
        if rng.random() < 0.55:
            number += 1
            blocks.append(small_table(rng, w, number if rng.random() < 0.75 else None))
            if not doc["two_columns"] or rng.random() < 0.5:
                blocks.append({"kind": "para", "text": w.paragraph(2, 4)})
        if rng.random() < 0.3:
            blocks.append({"kind": "list", "ordered": rng.random() < 0.4, "items": rng.sample(w.w["list"], rng.randint(3, 5))})
        if rng.random() < 0.25:
            blocks.append({"kind": "heading", "level": 2, "text": w.pick("headings")})
            blocks.append({"kind": "para", "text": w.paragraph()})
    return blocks


def statement_rows(rng, w, lines, columns):
    """Rows of an account statement: figures on the lines, sums on the totals (of the lines since the last total)."""
    rows, run = [], [0] * columns
    for label, depth, kind in lines:
        if kind == "section":
            rows.append({"cells": [label] + [""] * columns, "section": True, "indent": depth})
        elif kind == "line":
            base = rng.randint(50, 9000)
            vals = [int(base * rng.uniform(0.8, 1.2)) * (-1 if rng.random() < 0.08 else 1) for _ in range(columns)]
            run = [a + b for a, b in zip(run, vals)]
            rows.append({"cells": [label] + [w.money(v, 0) for v in vals], "indent": depth})
        else:
            rows.append({"cells": [label] + [w.money(v, 0) for v in run], "total": True, "indent": depth})
    return rows


def statement(rng, w, doc):
    t = w.t
    company = w.company()
    doc["header"] = company
    doc["footer"] = rng.choice([None, t["confidential"]])
    doc["numbers"] = rng.choice(["page", "page-of"])
    y = w.year
    blocks = [{"kind": "title", "text": company}]
    parts = [("income", INCOME, t["year_ended"]), ("balance", BALANCE, t["as_at"])]
    rng.shuffle(parts)
    for n, (key, lines, when) in enumerate(parts):
        if n:
            blocks.append({"kind": "pagebreak"})
        blocks.append({"kind": "heading", "level": 1, "text": t[key]})
        blocks.append({"kind": "lines", "lines": [when.format(y=y)]})
        shape = rng.randrange(3)
        if shape == 0:
            head = [[("", 1), (str(y), 2), (str(y - 1), 2)],
                    [("", 1), (t["actual"], 1), (t["budget"], 1), (t["actual"], 1), (t["budget"], 1)]]
            cols = 4
        elif shape == 1:
            head = [[("", 1), (t["note"], 1), (str(y), 1), (str(y - 1), 1)]]
            cols = 3
        else:
            head = [[("", 1), (t["actual"], 2), (t["variance"], 1)], [("", 1), (str(y), 1), (str(y - 1), 1), ("%", 1)]]
            cols = 3
        rows = statement_rows(rng, w, lines[w.lang], cols)
        if shape == 1:
            for r in rows:
                if not r.get("section") and not r.get("total") and rng.random() < 0.4:
                    r["cells"][1] = str(rng.randint(3, 18))
                else:
                    r["cells"][1] = ""
        if shape == 2:
            for r in rows:
                if r["cells"][1]:
                    r["cells"][3] = f"{rng.uniform(-12, 15):.1f}"
        blocks.append({"kind": "table", "head": head, "rows": rows, "align": ["l"] + ["r"] * cols,
                       "rule": rng.choice(["rules", "rules", "none", "grid"]),
                       "units": t["units"].format(currency=t["currency"]), "widths": [3.2] + [1] * cols,
                       "notes": [t["source"].format(month=w.pick("months"), y=y)] if rng.random() < 0.5 else []})
        if rng.random() < 0.6:
            blocks.append({"kind": "para", "text": w.paragraph(2, 3)})
    return blocks


def pricelist(rng, w, doc):
    t = w.t
    company = w.company()
    doc["header"] = company
    doc["numbers"] = "page-of"
    blocks = [letterhead(rng, w, company), {"kind": "title", "text": t["pricelist"].format(y=w.year)},
              {"kind": "para", "text": w.paragraph(2, 3)}]
    rows = []
    groups = rng.sample(w.w["depts"], rng.randint(3, 5))
    items = w.w["items"]
    for g in groups:
        rows.append({"cells": [g, "", "", ""], "section": True})
        for desc, price in rng.sample(items, rng.randint(4, 8)):
            rows.append({"cells": [f"{rng.randint(100, 999)}-{rng.randint(10, 99)}", desc,
                                   rng.choice(["1", "10", "100", "kg", "m", "h"]), w.money(price * rng.uniform(0.8, 1.3))]})
    for r in rows:
        if r.get("section"):
            r["cells"] = [r["cells"][0], "", "", ""]
    blocks.append({"kind": "table", "head": [[(t["code"], 1), (t["item"], 1), (t["unit_word"], 1), (t["price"], 1)]],
                   "rows": rows, "align": ["l", "l", "r", "r"], "rule": ruling(rng), "widths": [1.2, 5, 1, 1.3],
                   "notes": [t["terms_text"]]})
    blocks.append({"kind": "para", "text": w.paragraph(2, 4)})
    return blocks


def form(rng, w, doc):
    t = w.t
    doc["footer"] = f"{w.pick('stem').upper()}-{rng.randint(10, 99)}/{w.year}"
    doc["numbers"] = rng.choice([None, "page-of"])
    blocks = []
    if rng.random() < 0.6:
        blocks.append(letterhead(rng, w, w.company()))
    blocks.append({"kind": "title", "text": rng.choice(t["form_title"])})
    blocks.append({"kind": "para", "text": t["form_intro"]})
    fields = [row for row in t["fields"] if rng.random() < 0.85]
    blocks.append({"kind": "fields", "rows": [[(label, 2 if len(row) == 1 else rng.choice([1, 1.5, 2])) for label in row]
                                              for row in fields]})
    for question, options in rng.sample(t["checks"], rng.randint(1, 3)):
        blocks.append({"kind": "checks", "question": question, "options": [(o, rng.random() < 0.2) for o in options]})
    if rng.random() < 0.6:
        cols = t["form_lines"]
        blocks.append({"kind": "table", "head": [[(c, 1) for c in cols]], "rows": [{"cells": [""] * len(cols)}
                                                                                 for _ in range(rng.randint(4, 8))],
                       "align": ["l"] * (len(cols) - 1) + ["r"], "rule": "grid", "widths": [1, 3, 1.2, 1]})
    blocks.append({"kind": "fields", "rows": [[(label, 2 if i == 0 else 1) for i, label in enumerate(row)] for row in t["sign"]]})
    if rng.random() < 0.5:
        blocks.append({"kind": "heading", "level": 2, "text": t["office_use"]})
        blocks.append({"kind": "fields", "rows": [[(t["date"], 1), (t["our_ref"], 1), (t["status"], 1)]]})
    return blocks


MORE = {
    "en": {"minutes": "Minutes of the {body} meeting", "bodies": ["steering group", "board", "works council",
                                                                  "health and safety committee", "budget committee"],
           "meta": ["Date", "Time", "Place", "Chair", "Present", "Apologies"], "room": "Meeting room {n}",
           "agenda": ["Apologies", "Minutes of the last meeting", "Matters arising", "Budget", "Office move",
                      "Staffing", "Training plan", "Any other business", "Date of the next meeting"],
           "action": "Action", "actions": "Actions", "owner": "Owner", "due": "Due",
           "timesheet": "Timesheet", "week": "Week", "approved": "Approved by", "employee": "Employee",
           "days": ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"], "hours": "Hours", "subtotal": "Subtotal",
           "rota_note": "Hours include paid breaks. Overtime must be approved in advance.",
           "dashboard": "Monthly summary, {month} {y}", "figure": "Figure", "orders": "Orders",
           "chart_sales": "Sales by region (thousands of euros)", "chart_orders": "Orders per month",
           "top": "Top products", "product": "Product", "units": "Units", "open": "Open orders",
           "order": "Order", "customer": "Customer", "value": "Value"},
    "es": {"minutes": "Acta de la reunión del {body}", "bodies": ["comité de dirección", "consejo",
                                                                 "comité de empresa", "comité de seguridad y salud"],
           "meta": ["Fecha", "Hora", "Lugar", "Preside", "Asistentes", "Excusan su asistencia"], "room": "Sala {n}",
           "agenda": ["Lectura y aprobación del acta anterior", "Asuntos pendientes", "Presupuesto",
                      "Traslado de oficinas", "Personal", "Plan de formación", "Ruegos y preguntas",
                      "Fecha de la próxima reunión"],
           "action": "Acción", "actions": "Acuerdos y tareas", "owner": "Responsable", "due": "Plazo",
           "timesheet": "Parte de horas", "week": "Semana", "approved": "Aprobado por", "employee": "Empleado",
           "days": ["Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"], "hours": "Horas", "subtotal": "Subtotal",
           "rota_note": "Las horas incluyen las pausas retribuidas. Las horas extra requieren aprobación previa.",
           "dashboard": "Resumen mensual, {month} de {y}", "figure": "Figura", "orders": "Pedidos",
           "chart_sales": "Ventas por zona (miles de euros)", "chart_orders": "Pedidos por mes",
           "top": "Productos más vendidos", "product": "Producto", "units": "Unidades", "open": "Pedidos pendientes",
           "order": "Pedido", "customer": "Cliente", "value": "Importe"},
}


def bar_chart(rng, font, labels, values, title):
    """A bar chart drawn as SVG: axis, gridlines with their numbers, a bar and a label per category."""
    width, height, left, bottom, top = 460, 230, 46, 40, 28
    top_value = max(values) * 1.15
    step = 10 ** max(0, len(str(int(top_value))) - 1)
    ticks = [step * k for k in range(0, int(top_value // step) + 2)]
    scale = (height - bottom - top) / ticks[-1]
    colour = rng.choice(ACCENTS)
    parts = [f"<text x='{width / 2}' y='16' text-anchor='middle' font-size='12' font-weight='bold'>{title}</text>"]
    for t in ticks:
        y = height - bottom - t * scale
        parts.append(f"<line x1='{left}' y1='{y:.1f}' x2='{width - 10}' y2='{y:.1f}' stroke='#ccc' stroke-width='0.6'/>"
                     f"<text x='{left - 6}' y='{y + 4:.1f}' text-anchor='end' font-size='10'>{t:,}</text>")
    slot = (width - left - 10) / len(values)
    for k, (label, value) in enumerate(zip(labels, values)):
        x = left + k * slot + slot * 0.18
        hgt = value * scale
        parts.append(f"<rect x='{x:.1f}' y='{height - bottom - hgt:.1f}' width='{slot * 0.64:.1f}' height='{hgt:.1f}' "
                     f"fill='{colour}'/><text x='{x + slot * 0.32:.1f}' y='{height - bottom + 15}' text-anchor='middle' "
                     f"font-size='10'>{label}</text>")
    parts.append(f"<line x1='{left}' y1='{height - bottom}' x2='{width - 10}' y2='{height - bottom}' stroke='#333'/>")
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}' viewBox='0 0 {width} {height}' "
            f"font-family=\"{font}\" fill='#222'>" + "".join(parts) + "</svg>")


def minutes(rng, w, doc):
    t, m = w.t, MORE[w.lang]
    doc["header"] = m["minutes"].format(body=rng.choice(m["bodies"]))
    doc["numbers"] = rng.choice(["page", "page-of"])
    doc["first_plain"] = True
    blocks = []
    if rng.random() < 0.5:
        blocks.append(letterhead(rng, w, w.company()))
    blocks.append({"kind": "title", "text": doc["header"]})
    people = [w.person() for _ in range(rng.randint(4, 7))]
    values = [w.date(), f"{rng.randint(9, 16)}:{rng.choice(['00', '30'])}", m["room"].format(n=rng.randint(1, 12)),
              people[0], ", ".join(people[1:]), w.person()]
    blocks.append({"kind": "kv", "pairs": list(zip(m["meta"], values))})
    blocks.append({"kind": "rule"})
    actions = []
    for n, item in enumerate(rng.sample(m["agenda"], rng.randint(4, 6)), 1):
        blocks.append({"kind": "heading", "level": 2, "text": f"{n}. {item}"})
        for _ in range(rng.randint(1, 2)):
            blocks.append({"kind": "para", "text": w.paragraph(2, 4)})
        if rng.random() < 0.3:
            blocks.append({"kind": "list", "ordered": False, "items": rng.sample(w.w["list"], rng.randint(2, 4))})
        if rng.random() < 0.6:
            actions.append({"cells": [rng.choice(w.w["list"]).rstrip("."), rng.choice(people), w.short_date()]})
    if actions:
        blocks.append({"kind": "heading", "level": 1, "text": m["actions"]})
        blocks.append({"kind": "table", "head": [[(m["action"], 1), (m["owner"], 1), (m["due"], 1)]], "rows": actions,
                       "align": ["l", "l", "l"], "rule": ruling(rng), "widths": [4, 1.6, 1]})
    return blocks


def timesheet(rng, w, doc):
    t, m = w.t, MORE[w.lang]
    company = w.company()
    doc["size"] = "A4 landscape"
    doc["header"] = company
    doc["numbers"] = "page-of"
    doc["base"] = min(doc["base"], 10)
    week, site = rng.randint(1, 52), w.pick("sites")
    blocks = [{"kind": "title", "text": f"{m['timesheet']} · {site}"},
              {"kind": "kv", "pairs": [(m["week"], f"{week}/{w.year}"), (t["site"], site),
                                       (m["approved"], w.person())]}]
    rows, total = [], [0] * 8
    for dept in rng.sample(w.w["depts"], rng.randint(2, 4)):
        rows.append({"cells": [dept] + [""] * 8, "section": True})
        sub = [0] * 8
        for _ in range(rng.randint(3, 7)):
            hours = [rng.choice([0, 4, 6, 7.5, 8, 8, 8, 9]) if d < 5 else rng.choice([0, 0, 0, 4, 6]) for d in range(7)]
            hours.append(sum(hours))
            sub = [a + b for a, b in zip(sub, hours)]
            rows.append({"cells": [w.person()] + [w.money(h, 1) if h else "–" for h in hours], "indent": 1})
        rows.append({"cells": [m["subtotal"]] + [w.money(h, 1) for h in sub], "total": True})
        total = [a + b for a, b in zip(total, sub)]
    rows.append({"cells": [t["total"]] + [w.money(h, 1) for h in total], "total": True})
    head = [[(m["employee"], 1)] + [(d, 1) for d in m["days"]] + [(m["hours"], 1)]]
    if rng.random() < 0.5:
        head = [[("", 1), (f"{m['week']} {week}", 7), ("", 1)]] + head
    blocks.append({"kind": "table", "head": head, "rows": rows, "align": ["l"] + ["r"] * 8,
                   "rule": rng.choice(["grid", "rules", "zebra"]), "widths": [3] + [1] * 8,
                   "notes": [m["rota_note"]]})
    blocks.append({"kind": "fields", "rows": [[(m["approved"], 2), (t["date"], 1)]]})
    return blocks


def dashboard(rng, w, doc):
    t, m = w.t, MORE[w.lang]
    company = w.company()
    doc["header"] = company
    doc["numbers"] = rng.choice(["page", "page-of"])
    month = w.pick("months")
    blocks = [{"kind": "title", "text": m["dashboard"].format(month=month, y=w.year)},
              {"kind": "para", "text": w.paragraph(2, 4)}]
    regions = rng.sample(w.w["regions"], rng.randint(4, 6))
    blocks.append({"kind": "chart", "svg": bar_chart(rng, doc["font"], regions, [rng.randint(80, 950) for _ in regions],
                                                     m["chart_sales"]),
                   "width": 14.0, "height": 7.0, "caption": f"{m['figure']} 1. {m['chart_sales']}"})
    blocks.append({"kind": "para", "text": w.paragraph(2, 3)})
    top = [{"cells": [name, str(rng.randint(20, 900))]} for name, _ in rng.sample(w.w["items"], rng.randint(4, 6))]
    orders = [{"cells": [w.ref(), w.company().split()[0], w.money(rng.randint(200, 9000))]} for _ in range(rng.randint(4, 6))]
    rule = ruling(rng)
    blocks.append({"kind": "pair", "tables": [
        {"kind": "table", "head": [[(m["product"], 1), (m["units"], 1)]], "rows": top, "align": ["l", "r"], "rule": rule,
         "caption": f"{t['table']} 1. {m['top']}", "widths": [3, 1]},
        {"kind": "table", "head": [[(m["order"], 1), (m["customer"], 1), (m["value"], 1)]], "rows": orders,
         "align": ["l", "l", "r"], "rule": rule, "caption": f"{t['table']} 2. {m['open']}", "widths": [1.6, 1.4, 1.2]}]})
    months = w.w["months"][:rng.randint(5, 8)]
    blocks.append({"kind": "chart", "svg": bar_chart(rng, doc["font"], [x[:3] for x in months],
                                                     [rng.randint(30, 400) for _ in months], m["chart_orders"]),
                   "width": 14.0, "height": 7.0, "caption": f"{m['figure']} 2. {m['chart_orders']}"})
    blocks.append({"kind": "para", "text": w.paragraph(2, 4)})
    return blocks


def line_chart(rng, font, labels, series, names, title):
    """A line chart drawn as SVG: gridlines with their numbers, one line per series, a legend."""
    width, height, left, bottom, top = 460, 240, 46, 58, 28
    top_value = max(max(v) for v in series) * 1.15
    step = 10 ** max(0, len(str(int(top_value))) - 1)
    ticks = [step * k for k in range(0, int(top_value // step) + 2)]
    scale = (height - bottom - top) / ticks[-1]
    parts = [f"<text x='{width / 2}' y='16' text-anchor='middle' font-size='12' font-weight='bold'>{title}</text>"]
    for t in ticks:
        y = height - bottom - t * scale
        parts.append(f"<line x1='{left}' y1='{y:.1f}' x2='{width - 10}' y2='{y:.1f}' stroke='#ccc' stroke-width='0.6'/>"
                     f"<text x='{left - 6}' y='{y + 4:.1f}' text-anchor='end' font-size='10'>{t:,}</text>")
    slot = (width - left - 20) / (len(labels) - 1)
    for k, label in enumerate(labels):
        parts.append(f"<text x='{left + 5 + k * slot:.1f}' y='{height - bottom + 15}' text-anchor='middle' font-size='10'>{label}</text>")
    colours = rng.sample(ACCENTS, len(series))
    for values, name, colour, n in zip(series, names, colours, range(len(series))):
        points = " ".join(f"{left + 5 + k * slot:.1f},{height - bottom - v * scale:.1f}" for k, v in enumerate(values))
        parts.append(f"<polyline points='{points}' fill='none' stroke='{colour}' stroke-width='2'/>")
        x = left + 10 + n * 150
        parts.append(f"<rect x='{x}' y='{height - 22}' width='12' height='8' fill='{colour}'/>"
                     f"<text x='{x + 16}' y='{height - 14}' font-size='10'>{name}</text>")
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}' viewBox='0 0 {width} {height}' "
            f"font-family=\"{font}\" fill='#222'>" + "".join(parts) + "</svg>")


def pie_chart(rng, font, labels, values, title):
    """A pie chart drawn as SVG with a legend of the slices and their shares."""
    import math
    width, height, cx, cy, r = 460, 220, 120, 120, 80
    total = sum(values)
    parts = [f"<text x='{width / 2}' y='16' text-anchor='middle' font-size='12' font-weight='bold'>{title}</text>"]
    angle = -math.pi / 2
    colours = ACCENTS + ["#999999", "#c9a227"]
    for k, (label, value) in enumerate(zip(labels, values)):
        sweep = 2 * math.pi * value / total
        x1, y1 = cx + r * math.cos(angle), cy + r * math.sin(angle)
        x2, y2 = cx + r * math.cos(angle + sweep), cy + r * math.sin(angle + sweep)
        large = 1 if sweep > math.pi else 0
        parts.append(f"<path d='M{cx},{cy} L{x1:.1f},{y1:.1f} A{r},{r} 0 {large} 1 {x2:.1f},{y2:.1f} Z' fill='{colours[k]}' "
                     f"stroke='#fff' stroke-width='1'/>")
        y = 50 + k * 22
        parts.append(f"<rect x='250' y='{y - 9}' width='12' height='10' fill='{colours[k]}'/>"
                     f"<text x='268' y='{y}' font-size='11'>{label} ({100 * value / total:.0f} %)</text>")
        angle += sweep
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}' viewBox='0 0 {width} {height}' "
            f"font-family=\"{font}\" fill='#222'>" + "".join(parts) + "</svg>")


def filledform(rng, w, doc):
    """A form of the kind `form` makes, filled in: values typed into its boxes, some boxes ticked."""
    blocks = form(rng, w, doc)
    for b in blocks:
        if b["kind"] == "fields":
            b["values"] = [[fill_value(rng, w, label) for label, _ in row] for row in b["rows"]]
        elif b["kind"] == "checks":
            tick = rng.randrange(len(b["options"]))
            b["options"] = [(text, k == tick) for k, (text, _) in enumerate(b["options"])]
        elif b["kind"] == "table" and not any(c for r in b["rows"] for c in r["cells"]):
            for r in b["rows"][:rng.randint(2, len(b["rows"]))]:
                r["cells"] = [w.short_date(), rng.choice(w.w["items"])[0], str(rng.randint(100, 999)),
                              w.money(rng.uniform(5, 400))]
    return blocks


def fill_value(rng, w, label):
    low = label.lower()
    if any(k in low for k in ("date", "fecha")):
        return w.short_date()
    if any(k in low for k in ("number", "n.º", "days", "días")):
        return str(rng.randint(1, 9999) if "staff" in low or "empleado" in low else rng.randint(1, 25))
    if any(k in low for k in ("telephone", "teléfono")):
        return f"+{rng.randint(30, 49)} {rng.randint(100, 999)} {rng.randint(100, 999)} {rng.randint(100, 999)}"
    if "mail" in low or "correo" in low:
        return f"{w.pick('first').lower()}.{w.pick('last').lower()}@example.org"
    if any(k in low for k in ("address", "domicilio")):
        return ", ".join(w.address()[1:])
    if any(k in low for k in ("department", "departamento")):
        return w.pick("depts")
    if any(k in low for k in ("position", "puesto")):
        return w.pick("role")
    if any(k in low for k in ("signature", "firma", "approved", "aprobado")):
        return w.person()
    if any(k in low for k in ("surname", "apellidos")):
        return w.pick("last").upper()
    if any(k in low for k in ("first name", "nombre")):
        return w.pick("first").upper()
    if any(k in low for k in ("reference", "referencia")):
        return w.ref()
    return rng.choice(w.w["status"])


def salesreport(rng, w, doc):
    """A short sales report: a line chart of two years, a table of the months, a pie chart of the regions."""
    t, m = w.t, MORE[w.lang]
    doc["header"] = w.company()
    doc["numbers"] = rng.choice(["page", "page-of"])
    months = [x[:3] for x in w.w["months"]]
    this = [rng.randint(200, 900) for _ in months]
    last = [int(v * rng.uniform(0.7, 1.2)) for v in this]
    title = {"en": "Sales report {y}", "es": "Informe de ventas {y}"}[w.lang].format(y=w.year)
    blocks = [{"kind": "title", "text": title}, {"kind": "lines", "lines": [w.person() + ", " + w.pick("role"), w.date()]},
              {"kind": "para", "text": w.paragraph(2, 4)},
              {"kind": "chart", "svg": line_chart(rng, doc["font"], months, [last, this], [str(w.year - 1), str(w.year)],
                                                  m["orders"] + " " + str(w.year)),
               "width": 14.0, "height": 7.3, "caption": f"{m['figure']} 1. {m['orders']}, {w.year - 1}-{w.year}"},
              {"kind": "para", "text": w.paragraph(2, 3)}]
    rows = [{"cells": [mo, w.money(a, 0), w.money(b, 0), f"{100 * (b - a) / a:.1f}"]} for mo, a, b in zip(w.w["months"], last, this)]
    rows.append({"cells": [t["total"], w.money(sum(last), 0), w.money(sum(this), 0),
                           f"{100 * (sum(this) - sum(last)) / sum(last):.1f}"], "total": True})
    blocks.append({"kind": "table", "head": [[("", 1), (m["orders"], 2), (t["variance"], 1)],
                                             [("", 1), (str(w.year - 1), 1), (str(w.year), 1), ("%", 1)]],
                   "rows": rows, "align": ["l", "r", "r", "r"], "rule": ruling(rng), "widths": [2, 1, 1, 1],
                   "caption": f"{t['table']} 1. {m['orders']}"})
    regions = rng.sample(w.w["regions"], rng.randint(3, 5))
    blocks.append({"kind": "chart", "svg": pie_chart(rng, doc["font"], regions, [rng.randint(10, 60) for _ in regions],
                                                     m["chart_sales"]),
                   "width": 14.0, "height": 6.7, "caption": f"{m['figure']} 2. {m['chart_sales']}"})
    blocks.append({"kind": "para", "text": w.paragraph(2, 4)})
    return blocks


KINDS = {"invoice": (invoice, "form"), "letter": (letter, "form"), "memo": (memo, "form"), "form": (form, "form"),
         "report": (report, "tables"), "statement": (statement, "tables"), "pricelist": (pricelist, "tables"),
         "minutes": (minutes, "form"), "timesheet": (timesheet, "tables"), "dashboard": (dashboard, "tables"),
         "filledform": (filledform, "form"), "salesreport": (salesreport, "tables"),
         "statistics": (statistics, "tables"), "register": (register, "tables"), "bulletin": (bulletin, "tables"),
         "tradeprices": (tradeprices, "tables"), "licences": (licences, "tables")}


def build(entry):
    """The document of a manifest entry: its style and blocks, from the entry's seed alone."""
    rng = random.Random(f"{entry['document']}-{entry['lang']}-{entry['seed']}")
    doc = style(rng, entry["lang"], entry.get("columns", 1) == 2)
    w = Words(rng, entry["lang"])
    doc["blocks"] = KINDS[entry["document"]][0](rng, w, doc)
    return doc


def make(entry, force=False):
    """The PDF of a typeset manifest entry, made unless it is there already."""
    out = source_file(entry)
    if force or not os.path.exists(out):
        make_pdf(build(entry), entry["engine"], out)
    return out


# The typeset documents: (kind, language, engine, columns). Seeds and splits follow from the position.
PLAN = [("invoice", "en", "chromium", 1), ("invoice", "es", "chromium", 1), ("invoice", "en", "libreoffice", 1),
        ("invoice", "es", "libreoffice", 1), ("invoice", "en", "chromium", 1),
        ("letter", "en", "libreoffice", 1), ("letter", "es", "libreoffice", 1), ("letter", "en", "chromium", 1),
        ("letter", "en", "pandoc", 1), ("letter", "es", "chromium", 1),
        ("memo", "en", "pandoc", 1), ("memo", "es", "libreoffice", 1), ("memo", "en", "chromium", 1),
        ("form", "en", "chromium", 1), ("form", "es", "chromium", 1), ("form", "en", "libreoffice", 1),
        ("form", "es", "libreoffice", 1),
        ("report", "en", "chromium", 1), ("report", "es", "libreoffice", 1), ("report", "en", "libreoffice", 2),
        ("report", "en", "pandoc", 1), ("report", "es", "chromium", 2), ("report", "en", "chromium", 2),
        ("report", "es", "pandoc", 1),
        ("statement", "en", "chromium", 1), ("statement", "es", "libreoffice", 1), ("statement", "en", "libreoffice", 1),
        ("statement", "es", "chromium", 1),
        ("pricelist", "en", "chromium", 1), ("pricelist", "es", "libreoffice", 1), ("pricelist", "en", "pandoc", 1),
        ("statement", "en", "chromium", 1), ("statement", "es", "chromium", 1), ("report", "en", "libreoffice", 1),
        ("report", "es", "chromium", 1), ("invoice", "es", "pandoc", 1), ("pricelist", "es", "chromium", 1),
        ("memo", "es", "chromium", 1), ("form", "en", "chromium", 1), ("letter", "es", "pandoc", 1),
        ("minutes", "en", "libreoffice", 1), ("timesheet", "en", "chromium", 1), ("dashboard", "en", "chromium", 1),
        ("minutes", "es", "chromium", 1), ("timesheet", "es", "libreoffice", 1), ("dashboard", "es", "libreoffice", 1),
        ("minutes", "en", "pandoc", 1), ("timesheet", "en", "libreoffice", 1), ("dashboard", "en", "libreoffice", 1),
        ("timesheet", "es", "chromium", 1), ("dashboard", "es", "chromium", 1), ("minutes", "es", "libreoffice", 1),
        ("filledform", "en", "chromium", 1), ("salesreport", "en", "chromium", 1), ("filledform", "es", "libreoffice", 1),
        ("salesreport", "es", "libreoffice", 1), ("filledform", "en", "libreoffice", 1), ("salesreport", "en", "libreoffice", 1),
        ("filledform", "es", "chromium", 1), ("salesreport", "es", "chromium", 1)]
# Documents typeset later to add training tables: all in train, seeded from 4900 on, so that the
# plan's documents keep their seeds, splits and pages. From seed 4914 on: statistical tables with tall
# heads and listings that fill their pages (real.typeset_listings).
TRAIN_PLAN = [("report", "en", "chromium", 2), ("report", "es", "libreoffice", 1), ("report", "en", "pandoc", 1),
              ("statement", "en", "libreoffice", 1), ("statement", "es", "chromium", 1),
              ("salesreport", "en", "libreoffice", 1), ("salesreport", "es", "chromium", 1),
              ("pricelist", "en", "chromium", 1), ("timesheet", "en", "libreoffice", 1), ("dashboard", "en", "chromium", 1),
              ("statement", "en", "chromium", 1), ("invoice", "es", "libreoffice", 1), ("salesreport", "en", "chromium", 1),
              ("pricelist", "es", "libreoffice", 1),
              ("statistics", "en", "chromium", 1), ("register", "en", "libreoffice", 1), ("statistics", "en", "pandoc", 1),
              ("register", "en", "chromium", 1), ("statistics", "en", "libreoffice", 1), ("register", "en", "pandoc", 1),
              ("statistics", "en", "chromium", 1), ("register", "en", "libreoffice", 1), ("statistics", "en", "libreoffice", 1),
              ("register", "en", "chromium", 1), ("statistics", "en", "chromium", 1), ("register", "en", "libreoffice", 1),
              ("bulletin", "en", "chromium", 1), ("tradeprices", "en", "libreoffice", 1), ("licences", "en", "chromium", 1),
              ("bulletin", "en", "libreoffice", 1), ("tradeprices", "en", "chromium", 1), ("licences", "en", "libreoffice", 1),
              ("bulletin", "en", "pandoc", 1), ("register", "en", "chromium", 1), ("statistics", "en", "chromium", 1),
              ("register", "en", "libreoffice", 1), ("bulletin", "en", "chromium", 1), ("tradeprices", "en", "pandoc", 1),
              ("register", "es", "chromium", 1), ("tradeprices", "es", "libreoffice", 1)]
SPLIT_EVERY = {"test": 4, "calibration": 11}   # every 4th document is test, every 11th (not test) calibration
MAX_PAGES = 3   # the first pages that carry more than a few lines


def plan_entries():
    entries, counts = [], {}
    later = [(4900 + j, "train", plan) for j, plan in enumerate(TRAIN_PLAN)]
    planned = [(4800 + i, "test" if i % SPLIT_EVERY["test"] == 1 else
                ("calibration" if i % SPLIT_EVERY["calibration"] == 7 else "train"), plan) for i, plan in enumerate(PLAN)]
    for seed, split, (kind, lang, engine, columns) in planned + later:
        counts[(kind, lang)] = counts.get((kind, lang), 0) + 1
        entry = {"id": f"typeset.{kind}-{lang}-{counts[(kind, lang)]}", "source": "typeset", "script": SCRIPT,
                 "document": kind, "lang": lang, "engine": engine, "seed": seed, "kind": KINDS[kind][1] if lang == "en"
                 else "spanish", "split": split}
        if columns != 1:
            entry["columns"] = columns
        entries.append(entry)
    return entries


def write_manifest():
    from .gather import page_count, save_manifest, text_length
    manifest = load_manifest()
    others = [d for d in manifest["documents"] if d["source"] != "typeset"]
    typeset = []
    for entry in plan_entries():
        pdf = make(entry)
        entry["pages"] = [p for p in range(1, page_count(pdf) + 1) if text_length(pdf, p) > 150][:MAX_PAGES]
        typeset.append(entry)
    order = {"test": 0, "calibration": 1, "train": 2}
    manifest["documents"] = sorted(others + typeset, key=lambda d: (order[d["split"]], d["id"]))
    save_manifest(manifest, MANIFEST)
    for s in order:
        docs = [d for d in typeset if d["split"] == s]
        print(f"{s}: {len(docs)} typeset documents, {sum(len(d['pages']) for d in docs)} pages")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("command", choices=["make", "manifest", "source"])
    p.add_argument("args", nargs="*")
    p.add_argument("--force", action="store_true", help="make the PDFs anew")
    a = p.parse_args()
    if a.command == "manifest":
        write_manifest()
        return
    entries = {d["id"]: d for d in load_manifest()["documents"] if d["source"] == "typeset"}
    if a.command == "source":
        if len(a.args) != 2 or a.args[0] not in entries:
            sys.exit("usage: real.typeset source ID OUT (ID a typeset document of the manifest)")
        entry = entries[a.args[0]]
        writer = {"chromium": to_html, "libreoffice": to_fodt, "pandoc": to_markdown}[entry["engine"]]
        with open(a.args[1], "w") as f:
            f.write(writer(build(entry)))
        return
    for ident in a.args or sorted(entries):
        if ident not in entries:
            sys.exit(f"no typeset document {ident} in the manifest")
        print(make(entries[ident], a.force))


if __name__ == "__main__":
    main()
