# The connectors' readers of the Dropbox, Flickr and Facebook replies on
# arbitrary text (the bytes read as UTF-8, as replies are). Seeds: replies of each shape.
zembra_fuzzer(connector_replies
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_connector_replies.cpp
  LIBS connectors connectors_facebook_replies
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/seeds/connector_replies)
