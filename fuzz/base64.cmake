# The Base64 decoder on arbitrary text; its own errors are expected results.
zembra_fuzzer(base64 SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_base64.cpp LIBS foundation)
