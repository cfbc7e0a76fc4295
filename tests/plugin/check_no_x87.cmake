# Fails if the 32-bit x86 plug-in computes with the x87 unit, whose 80-bit
# registers would round differently from SSE2 and change the plotted bits.
# Loading and storing through x87 registers (fld, fstp) is allowed: a 32-bit
# function returns its double in st(0) even when every operation is SSE2.
# FLOATING_POINT: the plug-in computes in double, so its code must hold SSE2
# double arithmetic (else the wrong file, or the wrong unit, was checked).
# Usage: cmake -DOBJDUMP=... -DPLUGIN=... [-DFLOATING_POINT=ON] -P check_no_x87.cmake
execute_process(COMMAND ${OBJDUMP} -d ${PLUGIN} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${PLUGIN} failed")
endif()
if(NOT listing MATCHES "\tret")
  message(FATAL_ERROR "${OBJDUMP} -d ${PLUGIN} shows no code to check")
endif()
# x87 arithmetic in AT&T syntax: fadd, faddp, faddl, fiadd, fisubr, fild,
# fildll and the like.
string(REGEX MATCHALL "\t(fi?(add|sub|subr|mul|div|divr)p?[sl]?|fild(s|l|ll)?)[ \t\n][^\n]*" x87 "${listing}")
if(x87)
  list(LENGTH x87 count)
  list(SUBLIST x87 0 5 first)
  message(FATAL_ERROR "${PLUGIN} has ${count} x87 arithmetic instructions, for example: ${first}")
endif()
string(REGEX MATCHALL "\t(add|sub|mul|div)sd[ \t]" sse2 "${listing}")
if(FLOATING_POINT AND NOT sse2)
  message(FATAL_ERROR "${PLUGIN} has no SSE2 double arithmetic at all: is this the plug-in?")
endif()
list(LENGTH sse2 count)
message(STATUS "${PLUGIN}: no x87 arithmetic, ${count} SSE2 double operations")
