# a table of one hundred thousand rows written one cell per row, then the cells read and summed
rows = []
for i in range(100000):
    while len(rows) <= i:
        rows.append([])
    row = rows[i]
    while len(row) <= 1:
        row.append("")
    row[1] = str(i * 2)
total = 0
for i in range(100000):
    total = total + int(rows[i][1])
print(total)
