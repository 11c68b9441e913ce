# The settings document and XML replies: arbitrary bytes read as the
# settings document, every element path selected, read (tokens unsealed) and
# written back, and the document saved. Seeds: the shipped documents, and a
# settings document whose value is nested 100,000 elements deep (made here:
# 700 KB of markup do not belong in the repository).
set(deep_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds_settings)
string(REPEAT "<a>" 100000 deep_open)
string(REPEAT "</a>" 100000 deep_close)
file(WRITE ${deep_seeds}/deep.xml
  "<Settings><UploadSize>${deep_open}800${deep_close}</UploadSize><Skin>0</Skin><DropBox><oauth_token>t</oauth_token></DropBox></Settings>")
file(WRITE ${deep_seeds}/deep_unclosed.xml "<Settings><Skin>${deep_open}")
zembra_fuzzer(settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings.cpp
  LIBS connectors
  SEEDS ${PROJECT_SOURCE_DIR}/install/Data ${deep_seeds})
