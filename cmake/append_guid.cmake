# Appends the identifier block to a freshly linked runtime. The marker texts are spelled here, in the
# build, so that the program's own code and data never contain them.
string(TOUPPER "so!#guid" open_marker)
string(TOUPPER "eo!#guid" close_marker)
file(APPEND "${FILE}" "${open_marker}${GUID}${close_marker}")
