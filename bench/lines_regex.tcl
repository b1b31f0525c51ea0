# about 10 MB of text, a regular expression matched on every line, the matched numbers summed
encoding system utf-8
set s [string repeat "吾輩は猫である。名前はまだ無い。ソース表示,abc,123\n" 200000]
set total 0
foreach line [split [string trimright $s "\n"] "\n"] {
  regexp {[0-9]+$} $line m
  set total [expr {$total + $m}]
}
puts $total
