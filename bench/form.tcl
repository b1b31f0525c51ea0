# The form of examples/form.tmk in Tcl/Tk (wish): the same window size, the
# same places and sizes, the same fonts and the same answers to the user. Run
# by bench/window_memory.sh beside the run-time.
encoding system utf-8
wm title . "名簿"
wm geometry . 640x400
. configure -background white
# the objects' font: ＭＳ ゴシック at 12 points, drawn with IPAGothic
set font {IPAGothic -16}
label .msg -text "名前を入れて、追加を押してください" -font $font -background white -anchor w
place .msg -x 10 -y 5
entry .name -font $font
place .name -x 10 -y 29 -width 121 -height 21
listbox .names -font $font
place .names -x 10 -y 91 -width 121 -height 97
set names {}
proc add {} {
  global names
  set name [.name get]
  if {$name eq ""} { puts "名前がありません"; flush stdout; return }
  lappend names $name
  .names delete 0 end
  foreach n $names { .names insert end $n }
  puts "${name}さんを追加しました(全部で[llength $names]人)"; flush stdout
  .name delete 0 end
}
button .add -text "追加" -font $font -command add
place .add -x 10 -y 58 -width 75 -height 25
bind .names <<ListboxSelect>> {
  set sel [.names curselection]
  if {$sel ne ""} { puts "[.names get [lindex $sel 0]]さんが選ばれました"; flush stdout }
}
bind . <Key-Escape> { puts "Escで閉じます"; flush stdout; destroy . }
puts "名前を入れて、追加を押してください"; flush stdout
focus .name
