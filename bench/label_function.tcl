# one million calls of a procedure with two arguments in an expression
proc add {a b} { return [expr {$a + $b}] }
set total 0
for {set count 1} {$count <= 1000000} {incr count} { set total [add $total $count] }
puts $total
