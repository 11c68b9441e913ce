# The image check's load sequence on arbitrary bytes.
zembra_fuzzer(image SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzzer.cpp LIBS foundation
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/image)
