# one million calls of a function with two arguments in an expression
def add(a, b):
    return a + b
total = 0
for count in range(1, 1000001):
    total = add(total, count)
print(total)
