# about 10 MB of text walked line by line, the characters of every line summed
s = "吾輩は猫である。名前はまだ無い。ソース表示,abc,123\n" * 200000
total = 0
for line in s.splitlines():
    total = total + len(line)
print(total)
