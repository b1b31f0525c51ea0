# an if / elseif / else chain inside one million passes of a counted loop
set a 0; set b 0; set c 0
for {set count 1} {$count <= 1000000} {incr count} {
  set m [expr {$count % 3}]
  if {$m == 0} { incr a } elseif {$m == 1} { incr b } else { incr c }
}
puts "$a $b $c"
