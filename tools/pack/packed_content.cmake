# Copies the generated content (RUN) into OUT with the Resource folder
# replaced by its archive Resource.dat; Font/, ExStageData/ and UPDATE/ stay
# loose. Run by the packed_content target: cmake -DRUN=.. -DOUT=.. -DPACK=.. -P
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${RUN}" "${RUN}/*")
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "Resource")
    file(COPY "${RUN}/${entry}" DESTINATION "${OUT}")
  endif()
endforeach()
execute_process(COMMAND "${PACK}" "${RUN}/Resource" "${OUT}/Resource.dat" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${OUT}")
  message(FATAL_ERROR "packing ${RUN}/Resource failed")
endif()
