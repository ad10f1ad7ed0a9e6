# Writes OUT, a C++ source that holds the key of every row of IN (the shipped
# languages.tsv), one a line, as kShippedTextKeys: the texts the plug-in asks
# the catalog for, so that a row another catalog adds under a key none of them
# has can be named in the log.
#
#   cmake -DIN=languages.tsv -DOUT=shipped_text_keys.cpp -P shipped_text_keys.cmake
file(READ "${IN}" content)
string(REPLACE "\r" "" content "${content}")
# Comment lines go whole; of every other line only the key, before its first
# TAB, stays.
string(REGEX REPLACE "(^|\n)#[^\n]*" "\\1" content "${content}")
string(REGEX REPLACE "\t[^\n]*" "" content "${content}")
string(REGEX REPLACE "\n\n+" "\n" content "${content}")
if(content MATCHES "\\)keys\"")
  message(FATAL_ERROR "${IN}: a key holds )keys\", which would end the generated string")
endif()
file(WRITE "${OUT}.new"
     "// Made by cmake/shipped_text_keys.cmake from resources/languages.tsv.\n"
     "#include \"runtime/language_catalog.h\"\n\n"
     "extern const char kShippedTextKeys[] = R\"keys(${content})keys\";\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
