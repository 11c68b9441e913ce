# The Base64 decoder on arbitrary text; its own errors are expected results.
# The decoder's source is compiled into the target so that libFuzzer sees its
# coverage.
zembra_fuzzer(base64
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_base64.cpp ${PROJECT_SOURCE_DIR}/foundation/Base64.cpp
  LIBS platform_core platform_text Qt6::Core)
target_include_directories(fuzz_base64 PRIVATE ${PROJECT_SOURCE_DIR})
