# about 10 MB of text, a regular expression matched on every line, the matched numbers summed
import re
s = "吾輩は猫である。名前はまだ無い。ソース表示,abc,123\n" * 200000
number = re.compile(r"[0-9]+$")
total = 0
for line in s.splitlines():
    m = number.search(line)
    total = total + int(m.group(0))
print(total)
