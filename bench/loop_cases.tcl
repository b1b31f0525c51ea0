# a selection by value inside one million passes of a counted loop
set a 0; set b 0; set c 0
for {set count 1} {$count <= 1000000} {incr count} {
  switch -- [expr {$count % 3}] {
    0 { incr a }
    1 { incr b }
    default { incr c }
  }
}
puts "$a $b $c"
