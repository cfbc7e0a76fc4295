# Splits the instructions of a callgrind file (one event: instructions,
# recorded with --dump-instr=yes) between the stand-in host and the plug-in.
# Prints, one item a line:
#   total N           every instruction counted
#   host N            the calls the plug-in makes into SysFuncs, and all
#                     that runs inside them
#   call NAME<TAB>N   a runtime library function the plug-in calls, with all
#                     that runs inside it
#   at ADDRESS<TAB>N  the plug-in's own instructions at an address of its
#                     library (hexadecimal, for addr2line)
# The plug-in's own instructions are the calls and the addresses together.
# Usage: awk -f callgrind_shares.awk FILE
function named(table, spec) {
  # Names are compressed: "(id) name" the first time, "(id)" after.
  if (match(spec, /^\([0-9]+\)/)) {
    id = substr(spec, 2, RLENGTH - 2)
    if (length(spec) > RLENGTH) table[id] = substr(spec, RLENGTH + 2)
    return table[id]
  }
  return spec
}
function hex(text, digits, i, value) {
  digits = tolower(text)
  sub(/^0x/, "", digits)
  value = 0
  for (i = 1; i <= length(digits); i++) value = value * 16 + index("0123456789abcdef", substr(digits, i, 1)) - 1
  return value
}
# The address of a cost line: absolute, relative to the last one, or the same.
function address(position) {
  if (position ~ /^0x/) last = hex(position)
  else if (position ~ /^\+/) last += substr(position, 2)
  else if (position ~ /^-/) last -= substr(position, 2)
  return last
}
function base_name(path, name) {
  name = path
  sub(/.*\//, "", name)
  return name
}
function plugin(object) { return object ~ /\/WMA\.(so|dll)$/ }
function host(object) { return object ~ /\/libSysFuncs\.so$|\/SysFuncs\.dll$/ }

/^ob=/ { object = named(objects, substr($0, 4)); next }
/^cob=/ { callee_object = named(objects, substr($0, 5)); next }
/^cfn=/ { callee = named(functions, substr($0, 5)); next }
/^fn=/ { named(functions, substr($0, 4)); next }
/^calls=/ { call = 1; next }
/^(\+|-|\*|0x)/ {
  at = address($1)
  cost = $NF
  if (call) {
    target = callee_object == "" ? object : callee_object
    if (plugin(object) && host(target)) hosted += cost
    else if (plugin(object) && !plugin(target)) {
      # A function the library names no symbol for goes by its address.
      if (callee ~ /^0x/) callee = callee " in " base_name(target)
      calls[callee] += cost
    }
    call = 0
    callee_object = ""
  } else {
    total += cost
    if (plugin(object)) own[at] += cost
  }
}
END {
  # %.0f, not %d: some awks clamp %d to 32 bits.
  printf "total %.0f\nhost %.0f\n", total, hosted
  for (name in calls) printf "call %s\t%.0f\n", name, calls[name]
  for (at in own) printf "at %x\t%.0f\n", at, own[at]
}
