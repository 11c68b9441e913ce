# Peak memory of a Skype-style archive: 100 photos of 6000 x 4000 entering as
# memory files scaled to 1024, against the size of one photo decoded whole.
zembra_bench(zip_scaled_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_scaled_memory.cpp LIBS shell platform_zip)
