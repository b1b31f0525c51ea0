# one million calls of a procedure with two arguments, each as a command of its own
proc add {a b} { return [expr {$a + $b}] }
set total 0
for {set count 1} {$count <= 1000000} {incr count} {
  set result [add $total $count]
  set total $result
}
puts $total
