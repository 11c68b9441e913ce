# The JSON reader on arbitrary text (the bytes read as UTF-8, as replies are).
zembra_fuzzer(json SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_json.cpp LIBS foundation
  SEEDS ${PROJECT_SOURCE_DIR}/../shared/testdata/JSONTestSuite/test_parsing)
