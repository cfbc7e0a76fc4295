# The sample run: wma-run over the sample, its table and its chart, then a
# second run for the chart of the last 250 bars, whose summary, the same as
# the first's, is kept unless the run fails; then the header and the last
# rows of the table, and where the files went (relative to SOURCE_DIR).
# Usage: cmake -DWMA_RUN=... -DSAMPLE=... -DOUT_DIR=... -DSOURCE_DIR=... -P run_sample.cmake
set(table ${OUT_DIR}/sample-wma.csv)
set(chart ${OUT_DIR}/sample-wma.svg)
set(last ${OUT_DIR}/sample-wma-last-250.svg)
execute_process(COMMAND ${WMA_RUN} ${SAMPLE} -o ${table} --chart ${chart} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wma-run failed (exit ${failed})")
endif()
execute_process(COMMAND ${WMA_RUN} ${SAMPLE} -o ${table} --chart ${last} --chart-last 250 RESULT_VARIABLE failed
  ERROR_VARIABLE summary)
if(failed)
  message(FATAL_ERROR "${summary}wma-run failed (exit ${failed})")
endif()

file(STRINGS ${table} rows)
list(LENGTH rows count)
list(GET rows 0 header)
math(EXPR first "${count} - 8")
list(SUBLIST rows ${first} 8 tail)
message("${header}")
message("...")
foreach(row IN LISTS tail)
  message("${row}")
endforeach()
foreach(file table chart last)
  file(RELATIVE_PATH ${file} ${SOURCE_DIR} ${${file}})
endforeach()
message("\nTable: ${table}\nCharts: ${chart} and ${last}")
