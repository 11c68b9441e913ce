# The Unicode controls against a bare web engine view in the same program:
# synchronous Text reads against runJavaScript round trips, and the memory
# of a window holding the three controls against a window holding one view.
zembra_bench(unicode_text_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/unicode_text_read.cpp LIBS shell_unicode)
zembra_bench(unicode_controls_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/unicode_controls_memory.cpp LIBS shell_unicode)
target_compile_definitions(bench_unicode_text_read PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_definitions(bench_unicode_controls_memory PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
