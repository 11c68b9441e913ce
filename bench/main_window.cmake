# The main window against one bare QWebEngineView showing one local page:
# the time until the window stands, and its memory with its engine processes.
zembra_bench(main_window_ready SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp LIBS shell_main_window)
zembra_bench(main_window_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp LIBS shell_main_window)
target_compile_definitions(bench_main_window_ready PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_definitions(bench_main_window_memory PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ZEMBRA_MAIN_WINDOW_MEMORY)
