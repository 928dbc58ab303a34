# The message tables of the libraries: every code has a text in every
# language, and the texts take the same parameters.
kavelo_add_test(message_tests
  SOURCES message_tests.cpp
  LIBS kavelo_export kavelo_pack kavelo_compare)
