# The chooser's readers of the services' listing replies on arbitrary text
# (the bytes read as UTF-8, as replies are), and its check of new names.
# Seeds: a listing of each service.
zembra_fuzzer(album_lists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_album_lists.cpp
  LIBS shell_albums
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/album_lists)
