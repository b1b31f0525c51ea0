# one million calls of a function with two arguments, each as a statement of its own
def add(a, b):
    return a + b
total = 0
for count in range(1, 1000001):
    result = add(total, count)
    total = result
print(total)
