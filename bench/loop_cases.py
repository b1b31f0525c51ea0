# a selection by value inside one million passes of a counted loop
a = b = c = 0
for count in range(1, 1000001):
    match count % 3:
        case 0:
            a = a + 1
        case 1:
            b = b + 1
        case _:
            c = c + 1
print(a, b, c)
