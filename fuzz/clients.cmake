# The desktop clients' trace readers: arbitrary bytes read as the Dropbox
# host file and as the Google Drive configuration file. Seeds: one of each.
zembra_fuzzer(clients
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_clients.cpp
  LIBS connectors
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/clients)
