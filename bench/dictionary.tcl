# a dictionary of one hundred thousand keys filled, then every value read and summed
set d [dict create]
for {set i 0} {$i < 100000} {incr i} { dict set d $i [expr {$i * 2}] }
set total 0
for {set i 0} {$i < 100000} {incr i} { set total [expr {$total + [dict get $d $i]}] }
puts $total
