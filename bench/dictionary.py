# a dictionary of one hundred thousand keys filled, then every value read and summed
d = {}
for i in range(100000):
    d[str(i)] = i * 2
total = 0
for i in range(100000):
    total = total + d[str(i)]
print(total)
