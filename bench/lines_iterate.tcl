# about 10 MB of text walked line by line, the characters of every line summed
encoding system utf-8
set s [string repeat "吾輩は猫である。名前はまだ無い。ソース表示,abc,123\n" 200000]
set total 0
foreach line [split [string trimright $s "\n"] "\n"] { set total [expr {$total + [string length $line]}] }
puts $total
