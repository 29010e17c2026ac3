# The fuzz entries as a library: linked by the fuzz targets (fuzz build) and
# by the corpus replay test (normal build).
set(fuzz_entry_srcs
  fuzz_archive.cpp fuzz_archive_block.cpp fuzz_save.cpp fuzz_stage.cpp fuzz_script.cpp fuzz_picture.cpp
  fuzz_movie.cpp fuzz_sound.cpp fuzz_font.cpp fuzz_stage_name.cpp fuzz_support.cpp)
list(TRANSFORM fuzz_entry_srcs PREPEND ${CMAKE_SOURCE_DIR}/fuzz/)
add_library(fuzz_entries STATIC ${fuzz_entry_srcs})
target_link_libraries(fuzz_entries PUBLIC game)
target_include_directories(fuzz_entries PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)
target_compile_definitions(fuzz_entries PRIVATE
  BRINDLEWICK_ARCHIVE_KEY="${BRINDLEWICK_ARCHIVE_KEY}"
  BRINDLEWICK_SCRIPTS_DIR="${CMAKE_SOURCE_DIR}/content/scripts")
