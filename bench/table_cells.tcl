# a table of one hundred thousand rows written one cell per row, then the cells read and summed
set rows {}
for {set i 0} {$i < 100000} {incr i} { lappend rows [list "" [expr {$i * 2}]] }
set total 0
for {set i 0} {$i < 100000} {incr i} { set total [expr {$total + [lindex $rows $i 1]}] }
puts $total
