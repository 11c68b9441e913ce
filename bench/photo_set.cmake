# Adding 100 large photos to the photo set against the same image checks alone.
zembra_bench(photo_set SOURCES ${CMAKE_CURRENT_LIST_DIR}/photo_set.cpp LIBS shell)
