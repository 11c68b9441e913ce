# The settings document and XML replies: arbitrary bytes read as the
# settings document, every element path selected, read (tokens unsealed) and
# written back, and the document saved. Seeds: the shipped documents.
zembra_fuzzer(settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings.cpp
  LIBS connectors
  SEEDS ${PROJECT_SOURCE_DIR}/install/Data)
