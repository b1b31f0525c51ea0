# an if / elif / else chain inside one million passes of a counted loop
a = b = c = 0
for count in range(1, 1000001):
    m = count % 3
    if m == 0:
        a = a + 1
    elif m == 1:
        b = b + 1
    else:
        c = c + 1
print(a, b, c)
