"""Tree-edit-distance similarity of two tables with their cell texts (TEDS).

A table is a tree: the table, its rows, and in each row the cells that start there, each with its
row and column span and its text. The similarity is 1 - d / max(n1, n2), where d is the tree edit
distance between the two trees (Zhang and Shasha's algorithm) and n1, n2 their node counts.
Inserting or deleting a node costs 1; turning one node into another costs 1 unless both are rows
or both are cells of the same spans, where it costs 0 for rows and, for cells, the two texts'
edit distance over the longer text's length. So a table read with the right grid and the right
words scores 1, a cell read with half its text wrong costs half a node, and a lost row costs the
row and all of its cells.
"""


def cells_of(tokens):
    """The cells of OTSL tokens: (row, column, rows, columns, kind) in the order they start. "lcel"
    continues the cell to its left, "ucel" and "xcel" the cell above."""
    grid, cells, row = [[]], [], 0
    for t in tokens:
        if t == "nl":
            grid.append([])
            row += 1
            continue
        col = len(grid[row])
        if t == "lcel" and col > 0:
            origin = grid[row][col - 1]
        elif t in ("ucel", "xcel") and row > 0 and col < len(grid[row - 1]):
            origin = grid[row - 1][col]
        else:
            origin = len(cells)
            cells.append([row, col, 1, 1, t])
        grid[row].append(origin)
        cell = cells[origin]
        cell[2] = max(cell[2], row - cell[0] + 1)
        cell[3] = max(cell[3], col - cell[1] + 1)
    return [tuple(c) for c in cells]


def text_distance(a, b):
    """Edit distance of two texts over the longer's length: 0 for equal texts, 1 for no likeness."""
    if a == b:
        return 0.0
    if not a or not b:
        return 1.0
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1] / max(len(a), len(b))


def tree(rows, cells):
    """The tree of a table: ("table", [row, ...]), a row ("tr", [cell, ...]), a cell
    (("td", rows, columns, text), []). cells are (row, column, rows, columns, text)."""
    by_row = [[] for _ in range(rows)]
    for r, c, rs, cs, text in sorted(cells):
        if 0 <= r < rows:
            by_row[r].append((("td", rs, cs, " ".join(text.split())), []))
    return ("table", [("tr", row) for row in by_row])


def _postorder(node, labels, lmds, keyroots_of):
    label, children = node
    first = None
    for child in children:
        leftmost = _postorder(child, labels, lmds, keyroots_of)
        if first is None:
            first = leftmost
    labels.append(label)
    index = len(labels) - 1
    lmd = first if first is not None else index
    lmds.append(lmd)
    keyroots_of[lmd] = index  # the last node with this leftmost leaf is its keyroot
    return lmd


def _rename(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return 0.0 if a == b else 1.0
    if a[1:3] != b[1:3]:
        return 1.0
    return text_distance(a[3], b[3])


def distance(t1, t2):
    """Zhang and Shasha's tree edit distance with the costs above."""
    l1, m1, k1 = [], [], {}
    l2, m2, k2 = [], [], {}
    _postorder(t1, l1, m1, k1)
    _postorder(t2, l2, m2, k2)
    n1, n2 = len(l1), len(l2)
    td = [[0.0] * n2 for _ in range(n1)]
    for i in sorted(k1.values()):
        for j in sorted(k2.values()):
            li, lj = m1[i], m2[j]
            rows, cols = i - li + 2, j - lj + 2
            fd = [[0.0] * cols for _ in range(rows)]
            for x in range(1, rows):
                fd[x][0] = fd[x - 1][0] + 1
            for y in range(1, cols):
                fd[0][y] = fd[0][y - 1] + 1
            for x in range(1, rows):
                a = li + x - 1
                for y in range(1, cols):
                    b = lj + y - 1
                    if m1[a] == li and m2[b] == lj:
                        fd[x][y] = min(fd[x - 1][y] + 1, fd[x][y - 1] + 1, fd[x - 1][y - 1] + _rename(l1[a], l2[b]))
                        td[a][b] = fd[x][y]
                    else:
                        p, q = m1[a] - li, m2[b] - lj
                        fd[x][y] = min(fd[x - 1][y] + 1, fd[x][y - 1] + 1, fd[p][q] + td[a][b])
    return td[n1 - 1][n2 - 1], n1, n2


def similarity(t1, t2):
    d, n1, n2 = distance(t1, t2)
    return 1.0 - d / max(n1, n2)
